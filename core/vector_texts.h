// The words of the vector-file checker and reader: their messages and the
// lines of the checker's log "VectorFileSize.log", in Japanese or in English.
// The caller chooses the table (FileContext::texts); numbers are put between
// the fragments as the routines build each text.
#pragma once

#include <string>

namespace tv {

struct VectorFileTexts {
    // Messages (each also a log line where the checker logs its failure).
    std::string badType;      // first field other than "vector"
    std::string badNames;     // no "name$" after "type$"
    std::string noAttribute;  // no attribute before "type$"
    // Figure n is not sound: figureBefore, n, figureAfter, what, the text.
    std::string figureBefore, figureAfter, whatType, whatNodes;
    // Figure n ends before its last field: cutBefore, n, cutAfter.
    std::string cutBefore, cutAfter;
    // A coordinate of figure n that is no number: coordBefore, n,
    // coordName, the name, coordAfter, the text.
    std::string coordBefore, coordName, coordAfter;
    // The header holds another number of names: headerCount, N, headerNeed.
    std::string headerCount, headerNeed;
    // The reader's warnings: n, duplicateOf, type, " ", name, duplicated;
    // type, " ", name, crossing.
    std::string duplicateOf, duplicated, crossing;
    std::string checking;  // read progress while checking: + percentage + " %"

    // Log lines, in the order the checker writes them.
    std::string logFile, logType, logComment;
    std::string logName;                                       // i + logName + the i-th header name
    std::string logStructural;                                 // + "type$," + the name and count columns
    std::string logBadNames;                                   // the name column lacks "name$"
    std::string logAttributes;                                 // + valn
    std::string logFigureType, logFigureName, logFigureNodes;  // k + type, name, count
    std::string logFigureBad;                                  // k + logFigureBad
    std::string logCutShort;                                   // k + logCutShort
    std::string logTotal, logRequired;                         // + the counts
};

const VectorFileTexts& JapaneseVectorTexts();
const VectorFileTexts& EnglishVectorTexts();

}  // namespace tv
