#pragma once

#include <string>

namespace orbitrelle::testing_support {

// The smallest inputs of a whole run of the main program: source data of three users and three
// items, and similarity files of the same users and items that the run accepts.
inline const std::string kSource = "user,I1,I2,I3\nU1,1,,\nU2,,1,\nU3,,1,1\n";
inline const std::string kUsers =
    "users' similarities\ncomputed from ratings.csv\n"
    "user,U1,U2,U3\nU1,1.0,0.8,0.2\nU2,0.8,1.0,0.3\nU3,0.2,0.3,1.0\n"
    "end of matrix\n\n";
inline const std::string kItems =
    "items' similarities\ncomputed from ratings.csv\n"
    "item,I1,I2,I3\nI1,1.0,0.7,0.1\nI2,0.7,1.0,0.4\nI3,0.1,0.4,1.0\n"
    "end of matrix\n\n";

// The bytes 1 to 255 (no NUL, which input catalogues take as a case of its own), count times.
inline std::string Bytes1To255(int count = 1) {
    std::string text;
    for (int k = 0; k < count; ++k)
        for (int c = 1; c < 256; ++c) text += static_cast<char>(c);
    return text;
}

}  // namespace orbitrelle::testing_support
