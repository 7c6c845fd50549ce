#pragma once

#include <ostream>
#include <streambuf>

#include "platform/Console.h"

namespace orbitrelle {

// A std::ostream onto a TConsole, unbuffered: each piece written is one Write of the console,
// which also keeps an interruption's report on a line of its own.
class TConsoleStream : public std::ostream {
  public:
    explicit TConsoleStream(TConsole& console) : std::ostream(nullptr), FBuffer(console) {
        rdbuf(&FBuffer);
    }
    TConsoleStream(const TConsoleStream&) = delete;
    TConsoleStream& operator=(const TConsoleStream&) = delete;

  private:
    class TBuffer : public std::streambuf {
      public:
        explicit TBuffer(TConsole& console) : FConsole(console) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

      private:
        TConsole& FConsole;
    };

    TBuffer FBuffer;
};

}  // namespace orbitrelle
