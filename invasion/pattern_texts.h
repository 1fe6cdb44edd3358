// Every text of the invasion-order windows and their run: captions, box
// defaults, progress and status texts, messages, log lines, the weight-search
// table and the names of the variables written back. They stand in one table
// with a Japanese and an English column (PatternTextRows); each language's
// window, the run and the log writer take all their words from that
// language's column, so the English window is the Japanese window with the
// other column and the few behaviours the two windows do differently.
//
// Log lines are built from the fragments in the order the log shows them,
// with the numbers in between; a fragment that a language does not write
// (no line at all) is empty and optional. Messages that carry names hold
// "%1", "%2", ... in their place (Fill).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/vector_texts.h"

namespace tv {

struct PatternTexts {
    // ------------------------------------------------------------ window
    // Caption of each control by its name; "" names the window itself.
    std::vector<std::pair<std::string, std::string>> captions;
    std::string logFileDefault;  // Text3 at load
    // The window that the other-language button shows; empty: the window
    // has no such button.
    std::string otherWindow;

    // ------------------------------------------------------------ read button
    std::string readBusy, readIdle, readDone;

    // ------------------------------------------------------------ run button and labels
    std::string runBusy, runIdle, runDone;
    std::string weightProgress;    // + species name (Label7)
    std::string weightDone;        // Label7 after the weights
    std::string reliabilityTrial;  // + trial number (Label11)
    std::string connectivity;      // + region number (Label11)

    // ------------------------------------------------------------ messages
    std::string missingValue;  // one notice per missing cell
    std::string connectivityFailed;
    std::string connectivityTitle;
    std::string badValue;           // %1 region, %2 species, %3 the value
    std::string badNumberBox;       // %1 the box's label
    std::string badTrials;          // the trial count is below 1
    std::string allExcluded;        // the exclusion keeps no region
    std::string noRegions;          // the file holds no figure
    std::string readFirst;          // a run before any read
    std::string noSpecies;          // a run with no species chosen
    std::string speciesNotRead;     // %1 a chosen species that the file read lacks
    std::string targetNotRead;      // %1 the target box's name, which the file read lacks
    std::string targetNotChosen;    // %1 the target box's name, which is not among the chosen species
    std::string infiniteWeight;     // %1 the hit-ratio box's label, %2 the species
    std::string badSearchName;      // %1 the file name of the search table
    std::string searchFileFailed;   // %1 the file name (a file of that name is there)
    std::string searchFileHeld;     // %1 the file name (a folder holds it)
    std::string searchFileNotMade;  // %1 the file name (none is there)
    std::string saveFailed;         // %1 the log file's name (a file of that name is there)
    std::string saveHeld;           // %1 the log file's name (a folder holds it)
    std::string saveNotMade;        // %1 the log file's name (none is there, in a folder that is)
    std::string saveNoFolder;       // %1 the log file's name (its folder is not there)
    // Labels that name the boxes in badNumberBox.
    std::string boxHitRatio, boxSamples, boxTraining, boxThreshold, boxTrials;

    // ------------------------------------------------------------ log
    std::string title;
    std::string fileLine;  // + Text7
    std::string dateLine;  // + date
    std::string speciesHeading;
    std::string targetLine;  // + Text1
    std::string reproducibilityLine;
    std::optional<std::string> noWeightLine;
    std::string exponentsX, exponentsY;  // + x, + y
    std::string targetWeightHeading;     // + Text1
    std::string targetWeightColumns;
    std::string relativeWeights;  // after weights divided by the largest; %1 its common logarithm
    std::string reproducibilityColumns;
    std::string distanceHeading, similarityHeading, validPairsHeading;
    std::string regionsBefore, regionsKept;  // + counts
    std::string scoreHeading, scoreColumns;
    std::string forecastHeading;
    std::string speciesName;  // + name
    std::string meanSpread;   // + spread in years
    std::string trainingR, validationR, combinedR, regionCount;
    std::string lineStart, lineScore, linePlus;  // "year = b x score + a"
    std::string targetColumnsFitted, targetColumnsUnfitted, otherColumns;
    std::optional<std::string> notEstimableLine;
    std::string closingRemark;
    // Trial columns of a run that has no trial values to show.
    std::string noTrialValue;
    std::string matrixHeading, matrixCorner;

    // ------------------------------------------------------------ outputs
    std::string unpredictable;  // forecast of a species that cannot be fitted
    std::string countVariable, scoreVariable, forecastPrefix;
    std::string searchFileLine, searchDateLine;  // + Text7, + date
    std::string searchRecordLabel, searchStatusLabel;
    std::string searchSuffix;  // after the target's name: "WeightTest" ".csv"

    // ------------------------------------------------------------ behaviours
    // Whether the combined correlation needs a validation correlation (else
    // -10), or is that of the training regions when nothing was held out.
    bool combinedNeedsValidation = false;
    // Whether a run without trials shows the trial values of an earlier run
    // on the same data set, or noTrialValue.
    bool keepsEarlierTrials = true;
    // The words of the file checker and reader when the window reads.
    const VectorFileTexts* fileTexts = nullptr;
};

enum class PatternLanguage { Japanese, English };

// One text in both languages. A null column: the language has no such text
// (no line, no caption).
struct PatternTextRow {
    std::string PatternTexts::*field;
    const char* japanese;
    const char* english;
};
struct PatternLineRow {
    std::optional<std::string> PatternTexts::*field;
    const char* japanese;
    const char* english;
};
struct PatternCaptionRow {
    const char* control;  // "" names the window itself
    const char* japanese;
    const char* english;
};

// The table, for the texts' own tests.
const std::vector<PatternCaptionRow>& PatternCaptionRows();
const std::vector<PatternTextRow>& PatternTextRows();
const std::vector<PatternLineRow>& PatternLineRows();

// One column of the table.
const PatternTexts& TextsOf(PatternLanguage language);
const PatternTexts& JapaneseTexts();
const PatternTexts& EnglishTexts();

// The refusal of the log (saveFailed, saveHeld, saveNotMade, saveNoFolder) or
// of the weight-search table (searchFileFailed, searchFileHeld,
// searchFileNotMade) that cannot be written, by what stands at `path`
// (WriteTargetOf): only a file that is there is told as it stays, and a
// folder that holds the name is told as such.
std::string SaveFailedText(const PatternTexts& t, const std::string& path);
std::string SearchFileFailedText(const PatternTexts& t, const std::string& path);

// `pattern` with "%1", "%2", ... replaced by the arguments in order.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace tv
