#include "population/erad_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

struct Pt {
    double x, y;
};

SquareTable Distances(const std::vector<Pt>& p) {
    const int n = static_cast<int>(p.size());
    SquareTable t(n, 0);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) t(r, c) = std::hypot(p[r - 1].x - p[c - 1].x, p[r - 1].y - p[c - 1].y);
    return t;
}

std::vector<Pt> OnLine(const std::vector<double>& xs) {
    std::vector<Pt> p;
    for (double x : xs) p.push_back({x, 0});
    return p;
}

// ------------------------------------------------------------ simulate

struct SimCase {
    const char* what;
    std::vector<double> xs;          // patches on a line
    std::vector<double> extinction;  // per patch
    double a, b;
    std::vector<int> start;
    long long iteration, generation;
    std::vector<double> draws;  // the scripted uniform numbers
    std::vector<int> last;      // hbt0 after the last repetition
    double occpatch;
};

TEST(OccupancySimulate, DrawRules) {
    const double ln3 = std::log(3.0);  // p = .75 at distance 0
    const SimCase cases[] = {
        // An occupied patch with e = 0 draws nothing: the empty neighbour
        // gets the first number (.7 > .5, stays empty).
        {"e = 0 keeps the patch without a draw", {0, 0}, {0, 0}, 0, 0, {1, 0}, 1, 1, {0.7, 0.2}, {1, 0}, 1},
        {"e = 0 and a draw below e", {0, 0}, {0, 0}, 0, 0, {1, 0}, 1, 1, {0.2, 0.7}, {1, 1}, 2},
        // e = 1 empties the patch whatever the draw; its neighbour (p = 1
        // closer than .5) is colonised and colonises it again a generation on.
        {"e = 1 empties, then recolonised", {0, 0.3}, {1, 0}, -1000, 500, {1, 0}, 1, 1, {0.99, 0.5}, {0, 1}, 1},
        {"e = 1 recolonised the next generation", {0, 0.3}, {1, 0}, -1000, 500, {1, 0}, 1, 2, {0.99, 0.5}, {1, 1}, 2},
        {"extinction when r <= e", {0}, {0.4}, 0, 0, {1}, 1, 1, {0.4}, {0}, 0},
        {"survival when r > e", {0}, {0.4}, 0, 0, {1}, 1, 1, {0.41}, {1}, 1},
        // Distance 0 from an occupied patch: p = exp(b) / (1 + exp(b)).
        {"distance 0, r below p", {5, 5}, {0, 0}, -3, ln3, {1, 0}, 1, 1, {0.74}, {1, 1}, 2},
        {"distance 0, r above p", {5, 5}, {0, 0}, -3, ln3, {1, 0}, 1, 1, {0.76}, {1, 0}, 1},
        // Only the nearest occupied patch counts: two sources at 1 (p about
        // 1e-217 each) are not summed; at .2 p = 1.
        {"nearest source only", {0, 1, 2}, {0, 0, 0}, -1000, 500, {1, 0, 1}, 1, 1, {0.5}, {1, 0, 1}, 2},
        {"the nearest of several", {0, 0.2, 2}, {0, 0, 0}, -1000, 500, {0, 0, 1}, 1, 1, {0.3}, {0, 0, 1}, 1},
        {"a source closer than .5", {0, 0.2, 2}, {0, 0, 0}, -1000, 500, {1, 0, 0}, 1, 1, {0.999}, {1, 1, 0}, 2},
        // No occupied patch: p = 0, and even a draw of 0 colonises nothing.
        {"nothing returns", {0, 0}, {0, 0}, 0, 500, {0, 0}, 1, 3, {0.0}, {0, 0}, 0},
        {"all gone, nothing returns", {0, 0}, {1, 1}, 0, 500, {1, 1}, 1, 3, {0.0}, {0, 0}, 0},
        // exp(a d + b) overflows: p = 1.
        {"overflow counts as 1", {0, 1}, {0, 0}, 0, 1000, {1, 0}, 1, 1, {0.999}, {1, 1}, 2},
        // 0 generations change nothing; the mean is over the repetitions.
        {"0 generations", {0, 7}, {0.5, 0.5}, 0, 0, {1, 0}, 3, 0, {0.0}, {1, 0}, 1},
        {"mean of repetitions", {0}, {0.5}, 0, 0, {1}, 2, 1, {0.9, 0.1}, {0}, 0.5},
    };
    // Sixty patches, the last one occupied: with a = 0 every empty patch has
    // p = .5 however far its nearest occupied patch lies, the farthest ones
    // too.
    std::vector<SimCase> all(std::begin(cases), std::end(cases));
    SimCase far{"a source far down the row", {}, std::vector<double>(60, 0), 0, 0, std::vector<int>(60, 0), 1, 1, {0.4},
                std::vector<int>(60, 1),     60};
    for (int i = 0; i < 60; ++i) far.xs.push_back(i);
    far.start.back() = 1;
    all.push_back(far);
    for (const SimCase& c : all) {
        SCOPED_TRACE(c.what);
        const SquareTable d = Distances(OnLine(c.xs));
        const OccupancyModel model(d, c.extinction, c.a, c.b);
        std::vector<int> hbt0 = c.start, hbt1(c.start.size(), 0);
        UniformSource uniform(c.draws);
        double occ = -1;
        model.simulate(hbt0, hbt1, c.iteration, c.generation, occ, uniform, Feedback());
        EXPECT_EQ(hbt0, c.last);
        EXPECT_EQ(hbt1, std::vector<int>(c.start.size(), 0));
        EXPECT_DOUBLE_EQ(occ, c.occpatch);
    }
}

// ------------------------------------------------------------ grouping

// The grouping step by step as the scan over every pair states it.
PopulationGrouping DirectGrouping(const SquareTable& d, const std::vector<char>& occupied, double cut, bool everyStep) {
    const int n = static_cast<int>(occupied.size());
    SquareTable c(n, 1e300);
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k)
            if (occupied[j - 1] && occupied[k - 1]) c(j, k) = d(j, k);
    std::vector<int> group(n, 0);
    int m = 0;
    for (int j = 0; j < n; ++j)
        if (occupied[j]) group[j] = ++m;
    PopulationGrouping out;
    if (everyStep) out.recorded.push_back({0, group});
    bool fixed = false;
    for (int step = 1; step < m; ++step) {
        double best = 1e300;
        int ga = 0, gb = 0;
        for (int j = 1; j <= n; ++j)
            for (int k = j + 1; k <= n; ++k)
                if (group[j - 1] != group[k - 1] && c(j, k) <= best) {
                    best = c(j, k);
                    ga = group[j - 1];
                    gb = group[k - 1];
                }
        if (!fixed && best >= cut) {
            fixed = true;
            out.population = group;
            if (!everyStep) out.recorded.push_back({best, group});
        }
        for (int& g : group)
            if (g == gb) g = ga;
        for (int x = 1; x <= n; ++x) {
            if (group[x - 1] == ga) continue;
            double least = 1e300;
            for (int y = 1; y <= n; ++y)
                if (group[y - 1] == ga) least = std::min({least, c(x, y), c(y, x)});
            for (int y = 1; y <= n; ++y)
                if (group[y - 1] == ga) c(x, y) = c(y, x) = least;
        }
        if (everyStep) out.recorded.push_back({best, group});
    }
    if (!fixed) {
        out.population = group;
        if (!everyStep) out.recorded.push_back({cut, group});
    }
    return out;
}

void ExpectSameGrouping(const PopulationGrouping& got, const PopulationGrouping& want) {
    EXPECT_EQ(got.population, want.population);
    ASSERT_EQ(got.recorded.size(), want.recorded.size());
    for (std::size_t i = 0; i < want.recorded.size(); ++i) {
        EXPECT_EQ(got.recorded[i].distance, want.recorded[i].distance) << "grouping " << i;
        EXPECT_EQ(got.recorded[i].groups, want.recorded[i].groups) << "grouping " << i;
    }
}

struct GroupCase {
    const char* what;
    std::vector<Pt> points;
    std::vector<char> occupied;
    double cut;
    bool everyStep;
    std::vector<int> population;
    std::vector<std::pair<double, std::vector<int>>> recorded;
};

TEST(PopulationGrouping, Cases) {
    const GroupCase cases[] = {
        // Two equal closest distances: the pair met last (2, 3) merges first
        // and keeps the number of patch 2.
        {"equal distances, every step",
         OnLine({0, 1, 2}),
         {1, 1, 1},
         5,
         true,
         {1, 1, 1},
         {{0, {1, 2, 3}}, {1, {1, 2, 2}}, {1, {1, 1, 1}}}},
        {"equal distances, cut between",
         OnLine({0, 1, 2, 10}),
         {1, 1, 1, 1},
         5,
         false,
         {1, 1, 1, 4},
         {{8, {1, 1, 1, 4}}}},
        // Distance 0: the first merge reaches it, each patch is a population.
        {"cut at 0", OnLine({0, 1, 3, 9}), {1, 0, 1, 1}, 0, false, {1, 0, 2, 3}, {{3, {1, 0, 2, 3}}}},
        // The cut is a merge distance itself: that merge is at or above it.
        {"cut on a merge distance", OnLine({0, 2, 7}), {1, 1, 1}, 5, false, {1, 1, 3}, {{5, {1, 1, 3}}}},
        // No merge reaches the cut: the group after the last merge.
        {"no merge reaches the cut", OnLine({0, 1, 3}), {1, 1, 1}, 100, false, {1, 1, 1}, {{100, {1, 1, 1}}}},
        {"one occupied patch", OnLine({0, 1, 3}), {0, 1, 0}, 1, false, {0, 1, 0}, {{1, {0, 1, 0}}}},
        {"one occupied patch, every step", OnLine({0, 1, 3}), {0, 1, 0}, 1, true, {0, 1, 0}, {{0, {0, 1, 0}}}},
        {"nothing occupied", OnLine({0, 1}), {0, 0}, 1, false, {0, 0}, {{1, {0, 0}}}},
        // Unoccupied patches between two groups do not link them.
        {"unoccupied between",
         OnLine({0, 1, 2, 3, 4}),
         {1, 1, 0, 1, 1},
         1.5,
         false,
         {1, 1, 0, 3, 3},
         {{2, {1, 1, 0, 3, 3}}}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SquareTable d = Distances(c.points);
        PopulationGrouping want;
        want.population = c.population;
        for (const auto& [w, g] : c.recorded) want.recorded.push_back({w, g});
        ExpectSameGrouping(GroupPopulations(d, c.occupied, c.cut, c.everyStep, Feedback()), want);
        ExpectSameGrouping(DirectGrouping(d, c.occupied, c.cut, c.everyStep), want);
    }
}

// Random small sets on a coarse grid, so that many distances are equal.
TEST(PopulationGrouping, SameAsTheScanOnRandomSets) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 14);
        const int side = 2 + static_cast<int>(rng() % 4);
        std::vector<Pt> p;
        std::vector<char> occupied;
        for (int i = 0; i < n; ++i) {
            p.push_back({static_cast<double>(rng() % side), static_cast<double>(rng() % side)});
            occupied.push_back(rng() % 5 != 0);
        }
        const SquareTable d = Distances(p);
        const double cuts[] = {0, 1, 1.5, std::sqrt(2.0), 2, 3, 100};
        const double cut = cuts[rng() % 7];
        for (bool everyStep : {false, true}) {
            SCOPED_TRACE("trial " + std::to_string(trial) + (everyStep ? " every step" : ""));
            ExpectSameGrouping(GroupPopulations(d, occupied, cut, everyStep, Feedback()),
                               DirectGrouping(d, occupied, cut, everyStep));
        }
    }
}

// Partitions that scipy's single linkage gives (linkage of pdist, fcluster
// with the distance criterion just below the cut): merges strictly below the
// cut. Integer points give many equal distances, some of them the cut itself.
TEST(PopulationGrouping, PartitionAsScipySingleLinkage) {
    struct Case {
        double cut;
        std::vector<Pt> points;
        std::vector<int> labels;
    };
    const Case cases[] = {
        {2,
         {{5, 6}, {0, 6}, {3, 4}, {5, 2}, {7, 0}, {2, 3}, {4, 3}, {1, 0}, {0, 0}, {1, 7}, {1, 5}, {6, 1},
          {2, 3}, {2, 7}, {1, 7}, {6, 6}, {0, 3}, {5, 3}, {5, 5}, {5, 0}, {7, 4}, {7, 2}, {2, 7}, {1, 0}},
         {3, 2, 4, 4, 4, 4, 4, 1, 1, 2, 2, 4, 4, 2, 2, 3, 5, 4, 3, 4, 6, 4, 2, 1}},
        {12.5,
         {{67.9, 87},   {22.7, 89.5}, {87.2, 1.9},  {70.7, 0.1},  {50.3, 43.7}, {20.3, 32.5},
          {80.6, 31.6}, {14.9, 69.9}, {44.9, 79.9}, {23.6, 32},   {80, 50.7},   {50.6, 23.6},
          {1.5, 93.3},  {8.6, 84.5},  {36.8, 95.1}, {39.9, 93.6}, {55.6, 24},   {74.1, 67.4},
          {68.4, 46.4}, {22.2, 64.1}, {10.7, 69.2}, {63.5, 37.7}, {79.9, 19.4}, {39, 79.8}},
         {14, 6, 7, 8, 12, 1, 9, 2, 4, 1, 11, 10, 5, 5, 3, 3, 10, 13, 11, 2, 2, 11, 9, 4}},
        {1.5,
         {{6, 3}, {0, 5}, {0, 4}, {1, 7}, {5, 7}, {4, 5}, {3, 6}, {0, 1}, {2, 5}, {3, 6}, {7, 3}, {3, 4},
          {5, 3}, {4, 7}, {5, 2}, {3, 3}, {1, 0}, {6, 3}, {2, 5}, {4, 7}, {4, 7}, {4, 2}, {2, 7}, {4, 1}},
         {3, 2, 2, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3}},
        {20,
         {{82.3, 15.7}, {40.5, 7.3},  {85.8, 82.9}, {14, 52.7},   {25.8, 49.2}, {55.3, 10.6},
          {86.4, 27.9}, {44.7, 5.7},  {0.3, 19.5},  {34.2, 92.8}, {89, 48.1},   {45.5, 66.7},
          {85.9, 33.7}, {79.4, 39.9}, {59.4, 73.7}, {50.1, 69.1}, {69.7, 0.6},  {3.9, 14.9},
          {21.4, 20.3}, {4.9, 21.7},  {60.1, 88.6}, {35, 36.6},   {41.7, 68},   {78.5, 94.1}},
         {2, 2, 1, 3, 3, 2, 2, 2, 4, 5, 2, 1, 2, 2, 1, 1, 2, 4, 4, 4, 1, 3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const std::size_t n = c.points.size();
        const PopulationGrouping g =
            GroupPopulations(Distances(c.points), std::vector<char>(n, 1), c.cut, false, Feedback());
        // The numbers as the scan over every pair gives them.
        ExpectSameGrouping(g, DirectGrouping(Distances(c.points), std::vector<char>(n, 1), c.cut, false));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                EXPECT_EQ(g.population[i] == g.population[j], c.labels[i] == c.labels[j]) << i << " " << j;
            }
            EXPECT_GE(g.population[i], 1);
        }
    }
}

TEST(PopulationGrouping, ProgressPerMerge) {
    const SquareTable d = Distances(OnLine({0, 1, 3, 6}));
    std::vector<std::string> shown;
    GroupPopulations(d, {1, 1, 1, 1}, 2, false, Feedback([&](const std::string& t) { shown.push_back(t); }));
    EXPECT_EQ(shown, (std::vector<std::string>{"クラスター分析 33%", "クラスター分析 66%", "クラスター分析 100%"}));
}

// ------------------------------------------------------------ search

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PatternSearch : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("erad_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "erpattern.temp.csv").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    std::string file_;
};

// Two chains far apart; with a = -1000, b = 500 a neighbour closer than .5
// is always colonised and a farther one never, whatever the draws.
//   patches 1 2 3 (x 0, .3, .6): population 1 = {1}, patch 2, 3 empty
//   patches 4 5 (x 10, 10.3):    population 2 = {4}, patch 5 empty
TEST_F(PatternSearch, TwoPopulationsFourPatterns) {
    const SquareTable d = Distances(OnLine({0, 0.3, 0.6, 10, 10.3}));
    const OccupancyModel model(d, std::vector<double>(5, 0), -1000, 500);
    UniformSource uniform({0.5});
    const PatternSearchResult r = SearchPatterns(model, {{0}, {3}}, 5, 2, 2, file_, uniform, Feedback());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.baseline, 5);
    // P = 1 removes {1}: F = 2, score 3; P = 2 removes {4}: F = 3, score 2;
    // P = 3 removes both: F = 0, score 2.5; P = 4 removes nothing.
    EXPECT_EQ(ReadAll(file_),
              " 2 , 5 , 1 , 1 , 0 , 1 , 0 , 0 , 0 , 0 \r\n"
              " 3 , 5 , 1 , 0 , 1 , 0 , 0 , 0 , 1 , 0 \r\n"
              " 0 , 5 , 2 , 1 , 1 , 1 , 0 , 0 , 1 , 0 \r\n"
              " 5 , 5 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 \r\n");
    // K = 5 lists 2^G = 4 slots; the fourth stays empty.
    ASSERT_EQ(r.slots.size(), 4u);
    const double scores[] = {3, 2.5, 2, 0};
    const std::int64_t patterns[] = {1, 3, 2, 0};
    const double futures[] = {2, 0, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.slots[i].score, scores[i]) << i;
        EXPECT_EQ(r.slots[i].pattern, patterns[i]) << i;
        EXPECT_EQ(r.slots[i].future, futures[i]) << i;
    }
    EXPECT_EQ(r.slots[3].eradicated, 0);
}

TEST_F(PatternSearch, RankingRules) {
    struct Case {
        const char* what;
        std::vector<double> xs;
        std::vector<std::vector<int>> members;
        long long generations, keep;
        std::vector<std::int64_t> patterns;  // the listed slots, 0 = empty
        std::vector<double> scores;
    };
    const Case cases[] = {
        // 0 generations: F is B minus the removed patches, every score is 1
        // and the ranking keeps the pattern order.
        {"0 generations", {0, 5, 6, 20}, {{0}, {1, 2}, {3}}, 0, 8, {1, 2, 3, 4, 5, 6, 7, 0}, {1, 1, 1, 1, 1, 1, 1, 0}},
        {"0 generations, K below 2^G", {0, 5, 6, 20}, {{0}, {1, 2}, {3}}, 0, 3, {1, 2, 3}, {1, 1, 1}},
        // The two populations recolonise each other at once: removing one
        // prevents no patch (F >= B, score 0) and is never ranked; only
        // removing both is.
        {"F >= B never ranked", {0, 0.2}, {{0}, {1}}, 3, 4, {3, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SquareTable d = Distances(OnLine(c.xs));
        const OccupancyModel model(d, std::vector<double>(c.xs.size(), 0), -1000, 500);
        UniformSource uniform({0.5});
        const PatternSearchResult r =
            SearchPatterns(model, c.members, c.keep, 1, c.generations, file_, uniform, Feedback());
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.slots.size(), c.patterns.size());
        for (std::size_t i = 0; i < c.patterns.size(); ++i) {
            EXPECT_EQ(r.slots[i].pattern, c.patterns[i]) << i;
            EXPECT_EQ(r.slots[i].score, c.scores[i]) << i;
        }
    }
}

TEST_F(PatternSearch, MoreThanThirtyPopulationsRefusedBeforeTheFile) {
    std::vector<double> xs;
    std::vector<std::vector<int>> members;
    for (int i = 0; i < 31; ++i) {
        xs.push_back(10.0 * i);
        members.push_back({i});
    }
    const SquareTable d = Distances(OnLine(xs));
    const OccupancyModel model(d, std::vector<double>(xs.size(), 0), -1000, 500);
    UniformSource uniform({0.5});
    const PatternSearchResult r = SearchPatterns(model, members, 3, 1, 1, file_, uniform, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, TooManyPopulationsMessage(31));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// A stop asked during the search (the window closed) ends it at the next
// generation, without a message, the pattern file of the last search kept;
// asked during the baseline, it ends the search before any pattern.
TEST_F(PatternSearch, StopsWithinAGenerationAndKeepsThePatternFile) {
    std::vector<double> xs;
    std::vector<std::vector<int>> members;
    for (int i = 0; i < 6; ++i) {
        xs.push_back(100.0 * i);
        xs.push_back(100.0 * i + 0.3);
        members.push_back({2 * i});
    }
    const SquareTable d = Distances(OnLine(xs));
    const OccupancyModel model(d, std::vector<double>(xs.size(), 0), -1000, 500);
    {
        std::ofstream old(file_, std::ios::binary);
        old << "the last search\r\n";
    }
    // 4 generations a simulation: 2 baseline yields; 64 patterns after.
    for (long long after : {2LL, 3LL, 100LL}) {
        SCOPED_TRACE(after);
        testing::StoppingFeedback stop(after);
        UniformSource uniform({0.5});
        const PatternSearchResult r = SearchPatterns(model, members, 5, 2, 2, file_, uniform, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        EXPECT_LE(stop.yieldsAfterStop(), 1);
        EXPECT_TRUE(r.slots.empty());
        EXPECT_EQ(ReadAll(file_), "the last search\r\n");
    }
}

TEST_F(PatternSearch, UnwritableFileTold) {
    const SquareTable d = Distances(OnLine({0}));
    const OccupancyModel model(d, {0}, -1000, 500);
    UniformSource uniform({0.5});
    const std::string bad = (dir_ / "no such folder" / "p.csv").string();
    const PatternSearchResult r = SearchPatterns(model, {{0}}, 3, 1, 1, bad, uniform, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("p.csv"), std::string::npos);
}

}  // namespace
}  // namespace tv
