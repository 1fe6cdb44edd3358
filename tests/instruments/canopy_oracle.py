"""Traces the raw data that canopy_oracle_test.cpp leaves (run it with
TV_CANOPY_ORACLE_DIR=DIR) with the NumPy tracer of bench/canopy_trace_peer.py
and compares the counters with the ones the test wrote; prints the sums that
the test holds. Run with the python that has numpy:
  /usr/bin/python3 tests/instruments/canopy_oracle.py DIR"""
import csv
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
from canopy_trace_peer import grid_of, trace  # noqa: E402

PI = 3.1416


def direction(E, A):
    e, a, q = PI * E / 180, PI * A / 180, PI / 2
    u = [math.cos(e) * math.cos(q - a), math.cos(e) * math.sin(q - a), math.sin(e)]
    n = math.sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2])
    return [x / n for x in u]


def main():
    folder = sys.argv[1]
    beams = []
    with open(os.path.join(folder, "RawData.csv"), newline="") as f:
        for rec in csv.reader(f):
            o = [float(np.float32(float(x))) for x in rec[2:5]]
            d = float(rec[8])
            if not (d > 0 and (d <= 1000 or d > 9.9e24)):
                continue
            beams.append(o + direction(float(rec[6]), float(rec[7])) + [d])
    lo, hi, seg = grid_of([0, 20, 20, 0, 20, 20, 0, 10, 10])
    vsum, reach, passed, stopped = trace(lo, hi, seg, np.array(beams))
    ours = np.loadtxt(os.path.join(folder, "counters.txt"), dtype=np.float32)
    theirs = np.hstack([vsum, reach, passed, stopped])
    print("beams", len(beams), "values that differ", int((ours != theirs).sum()),
          "largest difference", float(np.abs(ours - theirs).max()))
    print("sums %.9g %.9g %.9g %.9g %.9g %.9g" % (vsum[:, 0].astype(np.float64).sum(), vsum[:, 1].sum(),
                                                  vsum[:, 2].sum(), reach.sum(), passed.sum(), stopped.sum()))


if __name__ == "__main__":
    main()
