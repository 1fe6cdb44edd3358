/*
 * Provides the 3×3 rotation matrices, the machine-to-true mapping and its inverse, and a pivoted
 * inversion with a double and a float form. It also provides the geometry of a sighted point, the
 * RecordValue field form, and the write and load of the transform file. WriteTransData and
 * LoadTransData share the layout: 12 single-field records, then record 13 with the three rotation
 * fields. LoadTransData inverts the loaded matrix so that TrueMachine can undo MachineTrue.
 */
#include "instruments/instrument_frame.h"

#include <cmath>
#include <utility>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

Mat3 Identity3() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Mat3 Rx(double degrees) {
    const double a = InstrumentRadians(degrees), c = std::cos(a), s = std::sin(a);
    // Rows as written make Rx(90) map (0, 1, 0) to (0, 0, -1); Ry and Rz follow the same pattern,
    // e.g. Rz(90) maps (1, 0, 0) to (0, -1, 0).
    return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

Mat3 Ry(double degrees) {
    const double b = InstrumentRadians(degrees), c = std::cos(b), s = std::sin(b);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 Rz(double degrees) {
    const double g = InstrumentRadians(degrees), c = std::cos(g), s = std::sin(g);
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// The ordinary product; applied to a vector, Multiply(a, b) acts with b first.
Mat3 Multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

void MachineTrue(Vec3& xyz, const Mat3& tmuv, const Vec3& translation) {
    // The translation is added in machine coordinates before the matrix: true = tmuv (m +
    // translation).
    const Vec3 m{xyz[0] + translation[0], xyz[1] + translation[1], xyz[2] + translation[2]};
    for (int i = 0; i < 3; ++i) xyz[i] = tmuv[i][0] * m[0] + tmuv[i][1] * m[1] + tmuv[i][2] * m[2];
}

void MachineTrue(Vec3f& xyz, const Mat3f& tmuv, const Vec3f& translation) {
    Vec3f m;
    for (int i = 0; i < 3; ++i) m[i] = xyz[i] + translation[i];
    // Each row is summed in double and rounded to float once.
    for (int i = 0; i < 3; ++i)
        xyz[i] = static_cast<float>(static_cast<double>(tmuv[i][0]) * m[0] + static_cast<double>(tmuv[i][1]) * m[1] +
                                    static_cast<double>(tmuv[i][2]) * m[2]);
}

void TrueMachine(Vec3f& xyz, const Mat3f& rtmuv, const Vec3f& translation) {
    Vec3f r;
    for (int i = 0; i < 3; ++i)
        r[i] =
            static_cast<float>(static_cast<double>(rtmuv[i][0]) * xyz[0] + static_cast<double>(rtmuv[i][1]) * xyz[1] +
                               static_cast<double>(rtmuv[i][2]) * xyz[2] - translation[i]);
    xyz = r;
}

namespace {

// The inverse of a, in place: false (a spoiled) when some step's best
// scaled pivot is not above 0.
bool InvertInPlace(Mat3& a) {
    constexpr int n = 3;
    // s holds each row's reciprocal largest magnitude; an all-zero row keeps 0, so any pivot in it
    // scores 0 and the inversion fails.
    double s[n];
    int interchange[n];
    for (int i = 0; i < n; ++i) {
        s[i] = 0;
        for (int j = 0; j < n; ++j) s[i] = std::max(s[i], std::abs(a[i][j]));
        if (s[i] != 0) s[i] = 1 / s[i];
    }
    for (int k = 0; k < n; ++k) {
        int p = k;
        double best = s[k] * std::abs(a[k][k]);
        for (int i = k + 1; i < n; ++i)
            if (s[i] * std::abs(a[i][k]) > best) {
                p = i;
                best = s[i] * std::abs(a[i][k]);
            }
        // Also refuses a NaN pivot score; a matrix already partly changed is left spoiled.
        if (!(best > 0)) return false;
        interchange[k] = p;
        if (p != k) {
            std::swap(a[k], a[p]);
            std::swap(s[k], s[p]);
        }
        // The diagonal keeps the reciprocal of the pivot, used both for the multipliers and in the
        // back step.
        a[k][k] = 1 / a[k][k];
        for (int i = k + 1; i < n; ++i) a[i][k] *= a[k][k];
        for (int j = k + 1; j < n; ++j)
            for (int i = k + 1; i < n; ++i) a[i][j] -= a[i][k] * a[k][j];
    }
    // The factors inverted from the last row up: the block below and right
    // of k holds that block of the inverse, column k below the diagonal the
    // multipliers of step k, row k right of it the upper factor's row.
    for (int k = n - 1; k >= 0; --k) {
        double w[n] = {}, v[n] = {};
        for (int j = k + 1; j < n; ++j) {
            double sum = 0;
            for (int i = k + 1; i < n; ++i) sum += a[j][i] * a[i][k];
            w[j] = -sum;
            v[j] = a[k][j];
        }
        for (int j = k + 1; j < n; ++j) a[j][k] = w[j];
        const double d = a[k][k];
        double vw = 0;
        for (int i = k + 1; i < n; ++i) vw += v[i] * w[i];
        a[k][k] = d * (1 - vw);
        for (int j = k + 1; j < n; ++j) {
            double sum = 0;
            for (int i = k + 1; i < n; ++i) sum += a[i][j] * v[i];
            a[k][j] = -d * sum;
        }
    }
    // Row interchanges are undone as column swaps in reverse order; step n-1 never interchanges,
    // so the loop starts at n-2.
    for (int k = n - 2; k >= 0; --k)
        if (interchange[k] != k)
            for (int i = 0; i < n; ++i) std::swap(a[i][k], a[i][interchange[k]]);
    return true;
}

}  // namespace

// Returns 0 on success and 1 when singular; on failure rtmuv is left as it was.
int Inverse(const Mat3& tmuv, Mat3& rtmuv) {
    Mat3 a = tmuv;
    if (!InvertInPlace(a)) return 1;
    rtmuv = a;
    return 0;
}

// Inverts in double and rounds each entry to float.
int Inverse(const Mat3f& tmuv, Mat3f& rtmuv) {
    Mat3 a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = tmuv[i][j];
    if (!InvertInPlace(a)) return 1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rtmuv[i][j] = static_cast<float>(a[i][j]);
    return 0;
}

Vec3 StationPoint(double alt, double azm, double dist) {
    constexpr double set1 = 21;
    const double Dir1 = kInstrumentPi * (135 - 90) / 180;
    const double a = kInstrumentPi * (90 - azm) / 180;
    const double h = kInstrumentPi * alt / 180;
    // The sight direction is measured from +y towards +x (azm 0 along +y, 90 along +x), and set1
    // adds a fixed offset. E.g. alt 0, azm 0, dist 100 gives about (-14.85, 100, 14.85), since 21
    // sin 45° ≈ 14.85.
    return {dist * std::cos(h) * std::cos(a) - set1 * std::sin(Dir1) * std::sin(a),
            dist * std::cos(h) * std::sin(a) + set1 * std::sin(Dir1) * std::cos(a),
            dist * std::sin(h) + set1 * std::cos(Dir1)};
}

// The same direction as StationPoint without the offset.
Vec3 InstrumentPoint(double alt, double azm, double dist) {
    const double a = kInstrumentPi * (90 - azm) / 180;
    const double h = kInstrumentPi * alt / 180;
    return {dist * std::cos(h) * std::cos(a), dist * std::cos(h) * std::sin(a), dist * std::sin(h)};
}

// ------------------------------------------------------------- records

bool RecordValue::asNumber(double& v) const {
    if (kind == Kind::Number) {
        v = number;
        return true;
    }
    // A text counts only when it parses strictly as a number; Empty is never a number.
    return kind == Kind::Text && StrictNumber(text, v);
}

std::string RecordValue::shown() const {
    switch (kind) {
        case Kind::Number: return PlainText(number);
        case Kind::Text: return text;
        case Kind::Empty: break;
    }
    return {};
}

namespace {
// Removes at most one leading blank.
std::string WithoutLeadingBlank(std::string t) {
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}
}  // namespace

std::string RecordNumber(double v) { return WithoutLeadingBlank(NumberText(v)); }
std::string RecordNumberSingle(float v) { return WithoutLeadingBlank(NumberTextSingle(v)); }

std::string RecordField(const RecordValue& v) {
    switch (v.kind) {
        case RecordValue::Kind::Number: return RecordNumber(v.number);
        // Texts are written quoted so that ReadRecordFields reads them back as texts; an empty
        // value is an empty field.
        case RecordValue::Kind::Text: return "\"" + v.text + "\"";
        case RecordValue::Kind::Empty: break;
    }
    return {};
}

RecordRead ReadRecordFields(const std::string& path, const std::string& shownName, std::size_t count,
                            const std::vector<std::size_t>& recordOfField) {
    RecordRead r;
    auto record = [&](std::size_t field) {
        // Maps a field index to its record number for messages; without an entry, field i is
        // record i+1.
        return std::to_string(field < recordOfField.size() ? recordOfField[field] : field + 1);
    };
    FieldReader in;
    if (!in.open(path)) {
        r.ok = false;
        r.message = shownName + " cannot be read.";
        return r;
    }
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (!in.next(text)) {
            r.ok = false;
            r.message = shownName + ": record " + record(i) + " is missing.";
            return r;
        }
        RecordValue v;
        // A quoted field stays text even when it holds digits; an unquoted empty field stays
        // Empty.
        if (in.quoted()) {
            v = RecordValue::OfText(text);
        } else if (!text.empty()) {
            double x = 0;
            if (!StrictNumber(text, x)) {
                r.ok = false;
                r.message = shownName + ": record " + record(i) + " holds \"" + text + "\", which is not a number.";
                return r;
            }
            v = RecordValue::Of(x);
        }
        // On success fields holds exactly count values in file order.
        r.fields.push_back(std::move(v));
    }
    return r;
}

std::string CannotWriteText(const std::string& what, const std::string& path) {
    // ByWriteTarget picks one of the four endings by the state of path, as each ending describes.
    return what +
           std::string(ByWriteTarget(
               path,
               " cannot be written; it is as it was. Make the file and its folder writable, or choose another name.",
               " cannot be made: a folder holds that name. Choose another name or folder, or move that folder.",
               " cannot be made. Make its folder writable, or choose another name or folder.",
               " cannot be made: its folder does not exist. Make the folder, or choose another folder."));
}

std::string StartFolderWriteText(const std::string& name) {
    return "\"" + name +
           std::string(ByWriteTarget(
               name,
               "\" cannot be written; it is as it was. The program keeps it in the folder it was started from: make "
               "that folder and the file writable, or start the program from a folder you can write.",
               "\" cannot be made: a folder holds that name. The program keeps it in the folder it was started from: "
               "move that folder, or start the program from another folder.",
               "\" cannot be made. The program keeps it in the folder it was started from: make that folder writable, "
               "or start the program from a folder you can write.",
               "\" cannot be made. The program keeps it in the folder it was started from: make that folder writable, "
               "or start the program from a folder you can write."));
}

RunStatus WriteTransData(const std::string& path, const std::array<RecordValue, 3>& translation, const Mat3& tmuv,
                         const std::array<RecordValue, 3>& rotation) {
    TextWriter out(path);
    if (out.isOpen()) {
        for (const RecordValue& v : translation) out.writeLine(RecordField(v));
        for (const auto& row : tmuv)
            for (double v : row) out.writeLine(RecordNumber(v));
        out.writeLine(RecordField(rotation[0]) + "," + RecordField(rotation[1]) + "," + RecordField(rotation[2]));
        if (out.commit()) return RunStatus::Done();
    }
    return RunStatus::Stop(StartFolderWriteText(kTransDataFile));
}

TransLoad LoadTransData(const std::string& path, CanopyFrame& frame) {
    TransLoad r;
    std::vector<std::size_t> records;
    for (std::size_t i = 1; i <= 12; ++i) records.push_back(i);
    // The three rotation fields all belong to record 13, so messages name that line.
    records.insert(records.end(), {13, 13, 13});
    RecordRead in = ReadRecordFields(path, kTransDataFile, 15, records);
    if (!in) {
        static_cast<RunStatus&>(r) = in;
        return r;
    }
    double v[12];
    for (std::size_t i = 0; i < 12; ++i) {
        // An empty field read as a number is 0; a quoted one (the
        // total-station window's direct input) counts by its value.
        v[i] = 0;
        if (!in.fields[i].empty() && !in.fields[i].asNumber(v[i])) {
            r.ok = false;
            r.message = std::string(kTransDataFile) + ": record " + std::to_string(i + 1) + " holds \"" +
                        in.fields[i].text + "\", which is not a number.";
            return r;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // The file holds cm and the frame takes metres; e.g. 150 becomes 1.5.
        frame.translation[i] = static_cast<float>(v[i] * 0.01);
        r.position[i] = PlainTextSingle(frame.translation[i]);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) frame.tmuv[i][j] = static_cast<float>(v[3 + 3 * i + j]);
    // Rotations are kept as their shown text, not checked as numbers.
    for (int i = 0; i < 3; ++i) frame.rotation[i] = r.rotation[i] = in.fields[12 + i].shown();
    if (Inverse(frame.tmuv, frame.rtmuv) != 0) {
        // A singular matrix does not clear ok; only inverted is false. The translation and matrix
        // have already been stored in the frame.
        r.inverted = false;
        r.message = kInversionError;
    }
    return r;
}

}  // namespace tv
