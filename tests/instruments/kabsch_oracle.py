"""Makes the synthetic control points of fit_test.cpp and checks them with
NumPy: the least-squares optimum of a rigid motion (Kabsch, by singular value
decomposition) and the best point of the vectorised searches
(bench/frame_fit_peer.py). Run with the python that has numpy."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
from frame_fit_peer import MACHINE, Rx, Ry, Rz, rad, transl_azm, trn_azm_alt  # noqa: E402


def kabsch(m, p):
    mc, pc = m.mean(0), p.mean(0)
    U, _, Vt = np.linalg.svd((m - mc).T @ (p - pc))
    d = np.sign(np.linalg.det(Vt.T @ U.T))
    R = Vt.T @ np.diag([1, 1, d]) @ U.T
    return (((m - mc) @ R.T - (p - pc)) ** 2).sum()


noise = np.round(np.random.default_rng(55).uniform(-0.5, 0.5, (4, 3)), 3)
a, e = rad(60), rad(100 - 90)
t = 250 * np.array([np.cos(e) * np.cos(a), np.cos(e) * np.sin(a), np.sin(e)])
tilted = np.round((MACHINE + t) @ (Rz(37.3) @ Ry(88.2 - 90) @ Rx(93.5 - 90)).T + noise, 6)
turned = np.round((MACHINE + np.array([150., -80, 35])) @ Rz(123.4).T + noise, 6)
np.set_printoptions(precision=12)
print("tilted", repr(tilted), "optimum %.16g" % kabsch(MACHINE, tilted))
print("search", trn_azm_alt(MACHINE, tilted))
print("turned", repr(turned), "optimum %.16g" % kabsch(MACHINE, turned),
      "three points %.16g" % kabsch(MACHINE[:3], turned[:3]))
print("search", transl_azm(MACHINE, turned))
