#!/usr/bin/env python3
"""Writes projection_reference.csv: plane coordinates of points over Japan
computed by PROJ's cs2cs (Debian package proj-bin), the reference against
which the projection test checks xycoord. Run it by hand when the table of
points changes; the tests only read the CSV.

Columns: ellipsoid (bessel or GRS80), utm (0 or 1), origin latitude, origin
longitude, latitude, longitude, easting x, northing y (metres; no false
easting or northing; no datum shift)."""
import subprocess

# Origins of the 19 plane rectangular systems (latitude, degrees, minutes).
PLANE = [(33, 129, 30), (33, 131, 0), (36, 132, 10), (33, 133, 30), (36, 134, 20), (36, 136, 0),
         (36, 137, 10), (36, 138, 30), (36, 139, 50), (40, 140, 50), (44, 140, 15), (44, 142, 15),
         (44, 144, 15), (26, 142, 0), (26, 127, 30), (26, 124, 0), (26, 131, 0), (20, 136, 0),
         (26, 154, 0)]
UTM_MERIDIANS = [123, 129, 135, 141, 147, 153]


def cs2cs(ellps, lat0, lon0, k, points):
    cmd = ["cs2cs", "-f", "%.6f",
           "+proj=longlat", f"+ellps={ellps}", "+no_defs", "+to",
           "+proj=tmerc", f"+lat_0={lat0!r}", f"+lon_0={lon0!r}", f"+k={k}",
           "+x_0=0", "+y_0=0", f"+ellps={ellps}", "+no_defs"]
    text = "".join(f"{lon!r} {lat!r}\n" for lat, lon in points)
    out = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        x, y = line.split()[:2]
        rows.append((x, y))
    assert len(rows) == len(points)
    return rows


def main():
    lines = ["ellipsoid,utm,lat0,lon0,lat,lon,x,y"]
    for ellps in ("bessel", "GRS80"):
        for lat0, deg, minutes in PLANE:
            lon0 = deg + minutes / 60.0
            pts = [(lat0 + dlat, lon0 + dlon)
                   for dlat in (-1.5, -0.3, 0.0, 0.7, 2.0)
                   for dlon in (-1.8, -0.9, 0.0, 0.4, 1.2, 1.9)]
            for (lat, lon), (x, y) in zip(pts, cs2cs(ellps, float(lat0), lon0, 0.9999, pts)):
                lines.append(f"{ellps},0,{lat0!r},{lon0!r},{lat!r},{lon!r},{x},{y}")
        for lon0 in UTM_MERIDIANS:
            pts = [(lat, lon0 + dlon)
                   for lat in (-5.0, 20.0, 26.0, 31.5, 35.0, 40.25, 45.5)
                   for dlon in (-3.0, -2.2, -1.0, 0.0, 0.6, 1.5, 2.9, 3.0)]
            for (lat, lon), (x, y) in zip(pts, cs2cs(ellps, 0.0, float(lon0), 0.9996, pts)):
                lines.append(f"{ellps},1,0.0,{float(lon0)!r},{lat!r},{lon!r},{x},{y}")
    with open("projection_reference.csv", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
