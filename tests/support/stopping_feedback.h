// A Feedback that asks the routine to stop once it has yielded a given number
// of times, as a window's Feedback does once the window is closed during its
// run, and counts what the routine does after that: a routine that honours
// the stop yields a few more times at most, one that does not goes on to its
// end.
//
//   testing::StoppingFeedback stop(5);
//   const RunStatus r = Work(settings, stop.feedback());
//   EXPECT_FALSE(r.ok);
//   EXPECT_LE(stop.yieldsAfterStop(), 2);
#pragma once

#include <memory>

#include "core/feedback.h"

namespace tv::testing {

class StoppingFeedback {
public:
    // Asks to stop from the `after`-th yield (progress texts count as yields).
    explicit StoppingFeedback(long long after) : s_(std::make_shared<State>()) { s_->after = after; }

    Feedback feedback() const {
        Feedback::Hooks h;
        auto s = s_;
        h.yield = [s] { ++s->yields; };
        h.show = [s](const std::string&) { ++s->yields; };
        h.showOn = [s](int, const std::string&) { ++s->yields; };
        h.stop = [s] {
            const bool stop = s->yields >= s->after;
            if (stop && s->askedAt < 0) s->askedAt = s->yields;
            return stop;
        };
        return Feedback(std::move(h));
    }
    long long yields() const { return s_->yields; }
    // Whether the routine asked and was told to stop.
    bool told() const { return s_->askedAt >= 0; }
    // The yields made after the one from which the stop was asked for.
    long long yieldsAfterStop() const { return s_->yields > s_->after ? s_->yields - s_->after : 0; }

private:
    struct State {
        long long after = 0, yields = 0, askedAt = -1;
    };
    std::shared_ptr<State> s_;
};

}  // namespace tv::testing
