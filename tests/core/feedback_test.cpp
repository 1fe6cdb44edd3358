#include "core/feedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/progress_ticker.h"

namespace tv {
namespace {

// A feedback that records what reaches each of its hooks.
struct Watched {
    std::vector<std::string> texts, notices;
    int yields = 0;
    bool stop = false;
    Feedback feedback() {
        Feedback::Hooks h;
        h.show = [this](const std::string& t) { texts.push_back(t); };
        h.showOn = [this](int k, const std::string& t) { texts.push_back(std::to_string(k) + ":" + t); };
        h.shown = [this] { return texts.empty() ? std::string() : texts.back(); };
        h.yield = [this] { ++yields; };
        h.notice = [this](const std::string& t) { notices.push_back(t); };
        h.stop = [this] { return stop; };
        return Feedback(std::move(h));
    }
};

// The quiet form drops the progress texts and keeps the rest: a routine whose
// texts the window does not show still yields, tells its warnings and sees a
// stop request.
TEST(Feedback, QuietKeepsYieldsNoticesAndTheStop) {
    Watched w;
    const Feedback quiet = w.feedback().quiet();
    EXPECT_FALSE(quiet);
    quiet("12 %");
    quiet.on(1, "x");
    EXPECT_EQ(quiet.shown(), "");
    quiet.yield();
    quiet.notice("重複");
    w.stop = true;
    EXPECT_TRUE(quiet.stopRequested());
    EXPECT_TRUE(w.texts.empty());
    EXPECT_EQ(w.yields, 1);
    EXPECT_EQ(w.notices, std::vector<std::string>{"重複"});
}

// A ticker shows a text when it changes and yields through the feedback on
// every other tick, also on a feedback without texts.
TEST(Feedback, TickerYieldsThroughTheFeedback) {
    for (bool quiet : {false, true}) {
        Watched w;
        const Feedback f = quiet ? w.feedback().quiet() : w.feedback();
        ProgressTicker ticker(f, "", " %", 400);
        for (int i = 1; i <= 400; ++i) ticker.at(i);
        EXPECT_EQ(w.texts.size(), quiet ? 0u : 101u);  // 0 to 100
        EXPECT_EQ(w.yields, quiet ? 400 : 299);
    }
}

}  // namespace
}  // namespace tv
