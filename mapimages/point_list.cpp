/*
 * Reads and writes the control-point list text file. PointFileFields reads one numeric field at a
 * time and keeps the path, so that every refusal names the file. WritePointList writes the image
 * type, a count line holding the number of points plus one, then one comma-separated record per
 * point. ReadPointList checks the same layout and hands the list to the caller only after every
 * record has parsed. WriteDirectPointList writes a fixed six-line list.
 */
#include "mapimages/point_list.h"

#include "core/numform.h"
#include "mapimages/map_messages.h"
#include "platform/textfile.h"

namespace tv {

RunStatus PointFileFields::open(const std::string& path) {
    path_ = path;
    if (!in_.open(path)) return RunStatus::Stop("ポイントファイルが読めません　" + path);
    return RunStatus::Done();
}

bool PointFileFields::number(double& v) {
    std::string f;
    // Fails both at the end of the file and when StrictNumber rejects the field.
    return in_.next(f) && StrictNumber(f, v);
}

RunStatus PointFileFields::bad() const { return RunStatus::Stop("ポイントファイルの内容が正しくありません　" + path_); }

bool WritePointList(const std::string& path, const PointList& list) {
    TextWriter w;
    if (!w.open(path)) return false;
    w.writeLine(PlainText(list.ImageType));
    // The count line holds the number of the next point: three points write "4", and ReadPointList
    // subtracts the one again.
    w.writeLine(PlainText(static_cast<double>(list.points.size()) + 1));
    for (const auto& p : list.points) {
        std::string line =
            PlainText(p.pixelX) + "," + PlainText(p.pixelY) + "," + PlainText(p.realX) + "," + PlainText(p.realY);
        // Only type 1 carries a fifth column, and the reader expects that column for exactly the
        // same type.
        if (list.ImageType == 1) line += "," + PlainText(p.realZ);
        w.writeLine(line);
    }
    return w.commit();
}

RunStatus ReadPointList(const std::string& path, PointList& out) {
    PointFileFields in;
    if (RunStatus r = in.open(path); !r) return r;
    double type = 0, next = 0;
    if (!in.number(type) || (type != 0 && type != 1)) return in.bad();
    // The count must be a whole number of at least 1; "1" announces an empty list.
    if (!in.number(next) || next != Int(next) || next < 1) return in.bad();
    // With kMaxControlPoints = 100, the highest count accepted is 101.
    if (next > kMaxControlPoints + 1) return RunStatus::Stop(kTooManyPoints);
    PointList list;
    list.ImageType = static_cast<int>(type);
    const int n = static_cast<int>(next) - 1;
    for (int i = 0; i < n; ++i) {
        ControlPoint p;
        if (!in.number(p.pixelX) || !in.number(p.pixelY) || !in.number(p.realX) || !in.number(p.realY)) return in.bad();
        if (list.ImageType == 1 && !in.number(p.realZ)) return in.bad();
        list.points.push_back(p);
    }
    // Assigned only here, after every record parsed, so any refusal above leaves the caller's list
    // as it was.
    out = std::move(list);
    return RunStatus::Done();
}

bool WriteDirectPointList(const std::string& path) {
    TextWriter w;
    if (!w.open(path)) return false;
    for (const char* line : {"0", "4", "1,1,1,1", "1,100,1,100", "100,1,100,1", "100,100,100,100"}) w.writeLine(line);
    return w.commit();
}

}  // namespace tv
