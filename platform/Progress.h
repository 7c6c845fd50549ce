#pragma once

#include <span>
#include <string_view>

namespace orbitrelle {

// What a long run reports of its phases: a phase starts, gets on, ends. The console shows it as
// its text; a host that runs the steps (the Python module) shows it its own way, and may stop
// the run by raising from any of the calls, which the steps make often enough for that.
class TProgress {
  public:
    TProgress() = default;
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
    virtual ~TProgress() = default;

    // step: where the phase stands among the run's, such as "(2/7)", or empty; name: what it
    // does, such as "Adding users' nodes".
    virtual void PhaseStarted(std::string_view step, std::string_view name) = 0;
    // The percents done, in the order they were reached, given at once (the last is where the
    // phase got to): the figures of many rows go out together.
    virtual void PhaseProgress(std::span<const double> percents) = 0;
    void PhaseProgress(double percent) { PhaseProgress(std::span(&percent, 1)); }
    virtual void PhaseEnded() = 0;
};

}  // namespace orbitrelle
