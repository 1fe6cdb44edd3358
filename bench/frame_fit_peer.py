"""The total-station window's searching fits in NumPy, vectorised over each
iteration's grid: the peer of bench/frame_fit_bench.cpp.

The grid of every iteration is laid out as the window lays it out (bounds and
steps fixed at the start of the iteration, values by repeated addition, pi as
3.1416); the misfit of every grid point is computed at once and the first
smallest one, in loop order (r, A, E, alt1, alt2, W), becomes the best when it
is strictly smaller than the best so far.

Run as a script: times "trn+azm+alt" on the fixture below and prints the best
point.
"""
import sys
import time

import numpy as np

PI = 3.1416


def rad(d):
    return PI * np.asarray(d, dtype=float) / 180


def _rot(c, s, rows):
    o, z = np.ones_like(c), np.zeros_like(c)
    pick = {"c": c, "s": s, "-s": -s, "1": o, "0": z}
    return np.stack([np.stack([pick[e] for e in row], -1) for row in rows], -2)


def Rx(a):
    a = rad(a)
    return _rot(np.cos(a), np.sin(a), [["1", "0", "0"], ["0", "c", "s"], ["0", "-s", "c"]])


def Ry(b):
    b = rad(b)
    return _rot(np.cos(b), np.sin(b), [["c", "0", "s"], ["0", "1", "0"], ["-s", "0", "c"]])


def Rz(g):
    g = rad(g)
    return _rot(np.cos(g), np.sin(g), [["c", "s", "0"], ["-s", "c", "0"], ["0", "0", "1"]])


def axis(lo, hi, span, centre, i, base, is_r):
    step = 2.0 ** (i - 1) * span / base ** i
    half = 2.0 ** (i - 2) * span / base ** (i - 1)
    lower, upper = max(centre - half, lo), min(centre + half, hi)
    if is_r and step == 0:
        step = 1.0
    values, v = [], lower
    while v <= upper:
        values.append(v)
        v += step
    return np.array(values)


def radii(m, p):
    rt, rm = np.sqrt((p ** 2).sum(1)), np.sqrt((m ** 2).sum(1))
    return max(-1e31, np.abs(rt - rm).max()), min(1e31, (rt + rm).min())


def trn_azm_alt(m, p):
    """Best misfit and the best (r, A, E, alt1, alt2, W), or None."""
    rmin, rmax = radii(m, p)
    if rmax < rmin:
        return None
    ranges = [(rmin, rmax, rmax - rmin, True), (0, 360, 360, False), (0, 180, 180, False),
              (0, 180, 180, False), (0, 180, 180, False), (0, 360, 360, False)]
    centre = [(rmax + rmin) / 2, 180, 90, 90, 90, 180]
    best = 1e31
    for i in range(1, 5):
        r, A, E, a1, a2, W = [axis(*ranges[q][:3], centre[q], i, 6, ranges[q][3]) for q in range(6)]
        ca, sa = np.cos(rad(A)), np.sin(rad(A))
        ce, se = np.cos(rad(E - 90)), np.sin(rad(E - 90))
        rr = r[:, None, None]
        t = np.stack(np.broadcast_arrays(rr * ce[None, None, :] * ca[None, :, None],
                                         rr * ce[None, None, :] * sa[None, :, None],
                                         rr * se[None, None, :] * np.ones_like(ca)[None, :, None]), -1)
        tilt = np.einsum("bij,ajk->abik", Ry(a2 - 90), Rx(a1 - 90))
        M = np.einsum("cij,abjk->abcik", Rz(W), tilt)
        q = m[None, None, None, :, :] + t[:, :, :, None, :]
        x = np.einsum("defij,abckj->abcdefki", M, q)
        S = ((x - p) ** 2).sum((-1, -2))
        k = np.argmin(S)
        if S.flat[k] < best:
            best = S.flat[k]
            ix = np.unravel_index(k, S.shape)
            centre = [r[ix[0]], A[ix[1]], E[ix[2]], a1[ix[3]], a2[ix[4]], W[ix[5]]]
    return best, centre


def transl_azm(m, p):
    """Best misfit and the best (r, alpha, b), or None."""
    tz = (p[:, 2] - m[:, 2]).mean()
    rmin, rmax = radii(m, p)
    rmin = max(rmin, abs(tz))
    if rmax < rmin:
        return None
    ranges = [(rmin, rmax, rmax - rmin, True), (0, 360, 360, False), (0, 360, 360, False)]
    centre = [(rmax + rmin) / 2, 180, 180]
    best = 1e31
    for i in range(1, 4):
        r, al, b = [axis(*ranges[q][:3], centre[q], i, 10, ranges[q][3]) for q in range(3)]
        h = np.sqrt(r * r - tz * tz)
        t = np.stack(np.broadcast_arrays(h[:, None] * np.cos(rad(al))[None, :],
                                         h[:, None] * np.sin(rad(al))[None, :],
                                         np.full((len(r), len(al)), tz)), -1)
        q = m[None, None, :, :] + t[:, :, None, :]
        x = np.einsum("cij,abkj->abcki", Rz(b), q)
        S = ((x - p) ** 2).sum((-1, -2))
        k = np.argmin(S)
        if S.flat[k] < best:
            best = S.flat[k]
            ix = np.unravel_index(k, S.shape)
            centre = [r[ix[0]], al[ix[1]], b[ix[2]]]
    return best, centre


# The fixture of the benchmark and the tests: four machine points and their
# true points made by Rz(37.3) Ry(-1.8) Rx(3.5) after a translation.
MACHINE = np.array([[300., 500, 100], [-400, 200, 50], [100, -600, 250], [-250, -300, -80]])
TRUE = np.array([[770.943682, 319.250093, 112.562456], [31.267493, 501.629383, 59.533327],
                 [-53.415247, -421.511011, 322.897044], [-153.969005, 5.424378, -35.090264]])

if __name__ == "__main__":
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        best, centre = trn_azm_alt(MACHINE, TRUE)
        times.append(time.perf_counter() - start)
    print("%.6f %.12g %s" % (min(times), best, " ".join("%.12g" % c for c in centre)))
