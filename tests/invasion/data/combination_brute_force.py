#!/usr/bin/python3
"""Writes combination_cases.txt: small random assignment problems with the
two rankings found by trying every one of the P^N assignments in odometer
order (the first individual turning fastest), scoring each and inserting it
below every stored entry whose key is not smaller.

Each case:
  case N P K
  q <N*P probabilities, row by row>
  w <N weights>
  lower <P bounds>
  upper <P bounds>
  A <total> <worst> <place of each individual from 0, or -1 when unfilled>   (K lines)
  B ...                                                                     (K lines)
Numbers are written with repr, so that they read back as the same doubles.
"""
import math
import random
import sys


def brute_force(q, w, lower, upper, K):
    N, P = len(w), len(lower)
    A = [[-1e300, 0.0, None] for _ in range(K)]
    B = [[0.0, -1e300, None] for _ in range(K)]
    pi = [0] * N
    while True:
        counts = [0] * P
        for p in pi:
            counts[p] += 1
        if all(lower[p] <= counts[p] <= upper[p] for p in range(P)):
            total, worst, dropped = 0.0, 1e300, False
            for i in range(N):
                x = q[i][pi[i]]
                if x == 0:
                    dropped = True
                    break
                t = w[i] * math.log(x)
                total += t
                if t < worst:
                    worst = t
            if not dropped:
                for ranking, key in ((A, 0), (B, 1)):
                    new = [total, worst, list(pi)]
                    for r in range(K):
                        if ranking[r][key] < new[key]:
                            ranking.insert(r, new)
                            ranking.pop()
                            break
        k = 0
        while k < N:
            pi[k] += 1
            if pi[k] < P:
                break
            pi[k] = 0
            k += 1
        if k == N:
            break
    return A, B


def random_case(rng):
    N = rng.randint(1, 5)
    P = rng.randint(1, 4)
    K = rng.randint(1, 6)
    q = []
    for _ in range(N):
        f = [rng.choice([0, 0, 1, 1, 2, 3]) for _ in range(P)]
        s = sum(f)
        q.append([x / s for x in f] if s > 0 else [1.0 / P] * P)
    if rng.random() < 0.5:
        w = [1.0] * N
    else:
        w = [rng.choice([1.0, 1.0, 2.0, 0.5, 2.5]) for _ in range(N)]
    lower, upper = [], []
    for _ in range(P):
        lo = rng.choice([0, 0, 0, 0, 1, 2])
        up = lo + rng.choice([0, 1, 1, 2, 5])
        lower.append(lo)
        upper.append(up)
    return q, w, lower, upper, K


def main():
    rng = random.Random(54)
    out = []
    for _ in range(300):
        q, w, lower, upper, K = random_case(rng)
        N, P = len(w), len(lower)
        A, B = brute_force(q, w, lower, upper, K)
        out.append("case %d %d %d" % (N, P, K))
        out.append("q " + " ".join(repr(x) for row in q for x in row))
        out.append("w " + " ".join(repr(x) for x in w))
        out.append("lower " + " ".join(str(x) for x in lower))
        out.append("upper " + " ".join(str(x) for x in upper))
        for tag, ranking in (("A", A), ("B", B)):
            for total, worst, pi in ranking:
                places = pi if pi is not None else [-1] * N
                out.append("%s %r %r %s" % (tag, total, worst, " ".join(str(p) for p in places)))
    target = sys.argv[1] if len(sys.argv) > 1 else "combination_cases.txt"
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
