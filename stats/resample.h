// Resampling of the figures of a vector file: bootstrap draws, draws with a
// fixed probability, and splits at a fixed ratio, of single figures or of
// groups of figures sharing a key value; written as count variables of one
// file or as one file of the drawn figures per repetition.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/sample_counts.h"
#include "core/uniform.h"
#include "core/vector_data.h"

namespace tv {

// "再サンプリング方法": Option1 Bootstrap, Option2 Probability, Option3 Split.
using ResampleScheme = SampleScheme;

struct ResampleSettings {
    ResampleScheme scheme = ResampleScheme::Bootstrap;
    bool byKey = false;                   // Option5: units are key groups
    std::string key;                      // Text2
    std::string rate = "50";              // Text1, per cent
    std::string repetitions = "100";      // Text3
    bool perRepetition = false;           // Check2 "繰返ごとに別ファイル"
    bool plainTables = false;             // Check1, with perRepetition
    std::string folder;                   // Dir1
    std::string name = "再サンプル.csv";  // Text7
};

// Draw counts of every figure (rows) in every repetition (columns), and the
// number of key groups (0 in figure mode).
struct ResampleDraws {
    int figures = 0, repetitions = 0, groups = 0;
    std::vector<int> counts;  // figure-major: counts[(f - 1) * repetitions + (k - 1)]
    int count(int f, int k) const {
        return counts[static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(repetitions) +
                      static_cast<std::size_t>(k - 1)];
    }
};

// The checks of the run's texts and the key, then the draws. "" on success,
// otherwise the message (nothing drawn).
std::string ResampleDraw(const VectorData& d, const ResampleSettings& settings, UniformSource& uniform,
                         ResampleDraws& out);

// Writes the output files of the draws. A file that cannot be written stops
// the run with its message (files already written stay). Feedback: the
// repetition and "回" per repetition file, and the writer's yields; a stop
// it asks for (the window closed) ends the files per repetition before the
// next one, without a message.
RunStatus ResampleWrite(const VectorData& d, const ResampleSettings& settings, const ResampleDraws& draws,
                        const Feedback& progress = {});

}  // namespace tv
