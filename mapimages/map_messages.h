// Messages shared by the map image windows (BmpRead, OldmapRead) and the
// routines under them.
#pragma once

namespace tv {

inline constexpr const char* kTooManyPoints = "コントロールポイントが多すぎます";
inline constexpr const char* kCornerFault = "コントロールポイントに問題があります";
inline constexpr const char* kOriginMissing = "座標系の原点を指定してください";

}  // namespace tv
