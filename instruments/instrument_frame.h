// The instrument's frame and the site's: machine coordinates (origin at the
// mount's centre, +y toward mount azimuth 0, +x toward azimuth 90, +z up)
// and true coordinates, with the transform between them:
//
//   true    = tmuv . (machine + translation)     MachineTrue
//   machine = rtmuv . true - translation         TrueMachine
//
// The canopy window keeps its transform in single precision (CanopyFrame);
// the total-station window in doubles (StationTransform, instruments/frame_fit.h).
// Also here: the rotations the fits compose the matrix from, the matrix
// inversion, the points that readings give, the record rules of
// "transdata.csv" and "controlpoints.csv", and the canopy window's "LOAD".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_status.h"

namespace tv {

// Every conversion between degrees and radians of the instrument windows
// takes pi as 3.1416.
inline constexpr double kInstrumentPi = 3.1416;
inline double InstrumentRadians(double degrees) { return kInstrumentPi * degrees / 180; }

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3f = std::array<float, 3>;
using Mat3f = std::array<std::array<float, 3>, 3>;

Mat3 Identity3();
// Rotations by an angle in degrees, rows as written:
// Rx(a): (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a)
// Ry(b): (cos b, 0, sin b), (0, 1, 0), (-sin b, 0, cos b)
// Rz(c): (cos c, sin c, 0), (-sin c, cos c, 0), (0, 0, 1); it turns a
// direction at mount azimuth A into the true direction at azimuth A + c.
Mat3 Rx(double degrees);
Mat3 Ry(double degrees);
Mat3 Rz(double degrees);
// Row by column.
Mat3 Multiply(const Mat3& a, const Mat3& b);

// xyz from machine to true coordinates in place (the total-station window,
// in doubles).
void MachineTrue(Vec3& xyz, const Mat3& tmuv, const Vec3& translation);

// The canopy window's transform and its recorded angles, as "LOAD" leaves
// them: every number in single precision.
struct CanopyFrame {
    Vec3f translation{0, 0, 0};  // metres
    Mat3f tmuv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Mat3f rtmuv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // "X rotate", "Y rotate", "Z rotate (horiz)" as loaded; only shown, and
    // the last one written into the raw-data records.
    std::array<std::string, 3> rotation{"0", "0", "0"};
};
// The rangefinder's beam origin: its distance from the mount's centre (m)
// and the offset's angle (radians).
inline constexpr float kOffsetLen = 21.0f / 100;
inline const float kOffsetDir = static_cast<float>(kInstrumentPi * 45 / 180);

// Single-precision forms of the canopy window (each result stored as a
// float).
void MachineTrue(Vec3f& xyz, const Mat3f& tmuv, const Vec3f& translation);
void TrueMachine(Vec3f& xyz, const Mat3f& rtmuv, const Vec3f& translation);

// rtmuv := the inverse of tmuv by elimination with scaled partial pivoting
// (a later row is taken only when its scaled pivot is strictly larger).
// Returns ernb: 0, or 1 for a singular matrix (a best scaled pivot of 0, a
// row of zeros included), and then rtmuv keeps what it held.
int Inverse(const Mat3& tmuv, Mat3& rtmuv);
int Inverse(const Mat3f& tmuv, Mat3f& rtmuv);

// The machine coordinates (cm) of a total-station reading: altitude and
// azimuth in degrees, distance in cm, the beam origin 21 cm from the mount's
// centre at 45 degrees from the vertical, its horizontal part 90 degrees
// counter-clockwise from the pointing.
Vec3 StationPoint(double alt, double azm, double dist);
// The same without any offset (the manual window's point).
Vec3 InstrumentPoint(double alt, double azm, double dist);

// ------------------------------------------------------------- records

// A value of the instruments' record files: nothing, a number, or a text
// (written in double quotes).
struct RecordValue {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;

    static RecordValue Of(double v) { return {Kind::Number, v, {}}; }
    static RecordValue OfText(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    bool empty() const { return kind == Kind::Empty; }
    // The value as a number: a number, or a text that reads as one.
    bool asNumber(double& v) const;
    // The value as a text box shows it: a number in plain text, a text as it
    // is, nothing as "".
    std::string shown() const;
};

// The record forms: a number as its shortest text without blanks and
// without a 0 before the point (".5", "-.25", "1E+25"), 15 significant
// digits (7 for a single-precision one); a text in double quotes; nothing
// as nothing.
std::string RecordNumber(double v);
std::string RecordNumberSingle(float v);
std::string RecordField(const RecordValue& v);

// Reads `count` fields of a record file in order, whatever the line ends: a
// quoted field is a text, an empty one nothing, any other a number. An
// unreadable file, fewer fields or an unquoted field that is not a number
// gives the message (naming the file and the record of a bad field, records
// of `perRecord` fields each, the last one `lastRecord` wide).
struct RecordRead : RunStatus {
    std::vector<RecordValue> fields;
};
RecordRead ReadRecordFields(const std::string& path, const std::string& shownName, std::size_t count,
                            const std::vector<std::size_t>& recordOfField);

// The refusals of a file that cannot be written, in the instrument windows'
// English, as CannotWriteMessage and StartFolderWriteMessage say them: where
// a file of that name is there, that it stays as it was (every writer here
// replaces a file only once it is complete); where a folder holds the name,
// that it cannot be made for that folder; where none is, that it cannot be
// made, or that its folder is not there; and what to do. `what` names a file
// chosen in a box ("Result file \"Result.csv\""), `path` the file itself;
// `name` a file of fixed name, which the program keeps in the folder it was
// started from.
std::string CannotWriteText(const std::string& what, const std::string& path);
std::string StartFolderWriteText(const std::string& name);

// "transdata.csv": the translation (cm) one value a record, tmuv row by row
// one value a record, then the three recorded angles in one record.
inline constexpr const char* kTransDataFile = "transdata.csv";
// Writes the file beside its target and renames it over; the message when
// it cannot be written.
RunStatus WriteTransData(const std::string& path, const std::array<RecordValue, 3>& translation, const Mat3& tmuv,
                         const std::array<RecordValue, 3>& rotation);

// "LOAD": the file's transform into the canopy frame, the translation turned
// from centimetres into metres, and the inverse made. A file that cannot be
// read, is short or holds a value that is not a number changes nothing and
// gives the message. After a failed inversion the new translation and
// matrix stay with the previous rtmuv (inverted false).
struct TransLoad : RunStatus {
    std::array<std::string, 3> position;  // Text1..Text3: the translation in metres
    std::array<std::string, 3> rotation;  // Text27, Text26, Text14
    bool inverted = true;
};
inline constexpr const char* kInversionError = "Error in coordinate transformation";
TransLoad LoadTransData(const std::string& path, CanopyFrame& frame);

}  // namespace tv
