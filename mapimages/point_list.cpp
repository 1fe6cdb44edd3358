#include "mapimages/point_list.h"

#include "core/field_reader.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

bool WritePointList(const std::string& path, const PointList& list) {
    TextWriter w;
    if (!w.open(path)) return false;
    w.writeLine(PlainText(list.ImageType));
    w.writeLine(PlainText(static_cast<double>(list.points.size()) + 1));
    for (const auto& p : list.points) {
        std::string line = PlainText(p.pixelX) + "," + PlainText(p.pixelY) + "," + PlainText(p.realX) + "," +
                           PlainText(p.realY);
        if (list.ImageType == 1) line += "," + PlainText(p.realZ);
        w.writeLine(line);
    }
    return w.commit();
}

RunStatus ReadPointList(const std::string& path, PointList& out) {
    FieldReader in;
    if (!in.open(path)) return RunStatus::Stop("ポイントファイルが読めません　" + path);
    const std::string bad = "ポイントファイルの内容が正しくありません　" + path;
    auto number = [&](double& v) {
        std::string f;
        return in.next(f) && StrictNumber(f, v);
    };
    double type = 0, next = 0;
    if (!number(type) || (type != 0 && type != 1)) return RunStatus::Stop(bad);
    if (!number(next) || next != Int(next) || next < 1) return RunStatus::Stop(bad);
    if (next > kMaxControlPoints + 1) return RunStatus::Stop("コントロールポイントが多すぎます");
    PointList list;
    list.ImageType = static_cast<int>(type);
    const int n = static_cast<int>(next) - 1;
    for (int i = 0; i < n; ++i) {
        ControlPoint p;
        if (!number(p.pixelX) || !number(p.pixelY) || !number(p.realX) || !number(p.realY))
            return RunStatus::Stop(bad);
        if (list.ImageType == 1 && !number(p.realZ)) return RunStatus::Stop(bad);
        list.points.push_back(p);
    }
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
