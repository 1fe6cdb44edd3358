"""The canopy beam tracing in NumPy: every beam tested against every voxel of
the grid by the slab rule, vectorised over the voxels, counters in single
precision. A direction component of 0 crosses a voxel's slab only when the
origin lies in it (lower face included, upper excluded).

Usage: canopy_trace_peer.py BEAMS COUNTERS
  BEAMS: first line Xmin Xmax Xno Ymin Ymax Yno Zmin Zmax Zno (the typed
  area), then one beam a line: ox oy oz ux uy uz d.
  COUNTERS: written as text, one voxel a line (v = 1..SubNo): VoxelSum 1..3,
  SegReach 1..10, SegPass 1..10, SegStop 1..10.
Prints the seconds the tracing took."""
import sys
import time

import numpy as np


def grid_of(area):
    x0, x1, nx, y0, y1, ny, z0, z1, nz = area
    nx, ny, nz = int(nx), int(ny), int(nz)
    xs, ys, zs = (x1 - x0) / nx, (y1 - y0) / ny, (z1 - z0) / nz
    nz += 1
    z0 -= zs
    seg = float(np.float32(np.sqrt(xs * xs + ys * ys + zs * zs) / 10))
    ix, iy, iz = np.meshgrid(np.arange(1, nx + 1), np.arange(1, ny + 1), np.arange(1, nz + 1), indexing="ij")
    ix, iy, iz = ix.ravel(), iy.ravel(), iz.ravel()  # voxel order v = 1..SubNo
    lo = np.stack([x0 + (ix - 1) * xs, y0 + (iy - 1) * ys, z0 + (iz - 1) * zs], axis=1)
    hi = np.stack([x0 + ix * xs, y0 + iy * ys, z0 + iz * zs], axis=1)
    return lo, hi, seg


def trace(lo, hi, seg, beams):
    n = lo.shape[0]
    vsum = np.zeros((n, 3), np.float32)
    reach = np.zeros((n, 10), np.float32)
    passed = np.zeros((n, 10), np.float32)
    stopped = np.zeros((n, 10), np.float32)
    tenths = np.arange(1, 11)[None, :]
    for b in beams:
        o, u, d = b[0:3], b[3:6], b[6]
        t1 = np.zeros((n, 3))
        t2 = np.full((n, 3), 1e25)
        ok = np.ones(n, bool)
        for a in range(3):
            if u[a] == 0:
                ok &= (lo[:, a] <= o[a]) & (o[a] < hi[:, a])
            else:
                t1[:, a] = (lo[:, a] - o[a]) / u[a]
                t2[:, a] = (hi[:, a] - o[a]) / u[a]
        t1[t1 < 0] = 0
        t2[t2 < 0] = 0
        a1, a2 = np.minimum(t1, t2), np.maximum(t1, t2)
        enter, leave = a1.max(1), a2.min(1)
        s = leave - enter
        hit = ok & (s > 0)
        v = np.nonzero(hit)[0]
        if v.size == 0:
            continue
        s, enter, leave = s[v], enter[v], leave[v]
        k_n = np.minimum(10, np.floor(s / seg)).astype(int)
        reach[v] += tenths <= k_n[:, None]
        over = d >= leave
        inside = ~over & (d >= enter)
        vo, vi = v[over], v[inside]
        vsum[vo, 0] = (vsum[vo, 0].astype(np.float64) + s[over]).astype(np.float32)
        vsum[vo, 1] += 1
        passed[vo] += tenths <= k_n[over][:, None]
        ln = d - enter[inside]
        vsum[vi, 0] = (vsum[vi, 0].astype(np.float64) + ln).astype(np.float32)
        vsum[vi, 1] += 1
        vsum[vi, 2] += 1
        k = np.minimum(10, 1 + np.floor(ln / seg)).astype(int)
        some = k_n[inside] > 0
        passed[vi[some]] += tenths < k[some][:, None]
        stopped[vi[some], k[some] - 1] += 1
    return vsum, reach, passed, stopped


def main():
    with open(sys.argv[1]) as f:
        area = [float(x) for x in f.readline().split()]
        beams = np.loadtxt(f, ndmin=2)
    lo, hi, seg = grid_of(area)
    start = time.perf_counter()
    vsum, reach, passed, stopped = trace(lo, hi, seg, beams)
    seconds = time.perf_counter() - start
    np.savetxt(sys.argv[2], np.hstack([vsum, reach, passed, stopped]), fmt="%.9g")
    print("%.6f" % seconds)


if __name__ == "__main__":
    main()
