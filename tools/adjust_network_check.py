#!/usr/bin/python3
"""Independent check of the network adjustment.

Adjusts the network data files under tests/data/computations straight from the observation
equations, with dense numpy algebra (the normal matrix inverted in full), and writes what the
adjustment must give as fixtures beside them (<name>.expected): node coordinates, error ellipses,
external reliabilities, and per observation its state, residual, s_v, w and MDE, with the variance
factor, degrees of freedom and the number of passes. The C++ tests compare to these fixtures; they
never run Python.

Run with Debian's python3 (it has python3-numpy):

    /usr/bin/python3 tools/adjust_network_check.py            # rewrite the fixtures
    /usr/bin/python3 tools/adjust_network_check.py --make-data  # regenerate the data files first

The rules followed are the program's: all nodes unknown (2 per node on the grid, 3 cartesian),
datum from observed coordinates only, grid networks completed with an EAST or NORTH (SD 0.1) on
the first node when no easting or northing is observed, and a BRNG (SD 0.001 rad) from the first
to the second node when neither a bearing nor coordinates observed at two places (EASTs at two
northings, NORTHs at two eastings) orient the network, coordinate
differences of exactly 0 replaced by 1e-7, distances spatial (heights fixed on the grid), bearings
atan2(dE, dN) differentiated on the plane, w-test against the shown critical value, automatic
reweighting or rejection of the worst observation only in a pass that has converged (the pass is
then repeated with the same number from the same coordinates, until a repeat converges with no
observation above the critical value or the pass limit ends the run; no action when another
observation shares that |w| within a part in 1e5, nor a rejection that would leave no
redundancy), auto
scaling only with redundancy (no variance factor, 0, without it), an observation with redundancy number below 1e-9 untestable
(s_v 0, w 0, MDE at the bound 10000), and an effect on an unknown (Q a^T) smaller than a
billionth of the terms it is summed from no effect in the external reliability.
"""

import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "computations")

UNITS = {9001: 1.0, 9002: 0.3048, 9101: 1.0, 9102: math.pi / 180.0}
TYPES = ["DIST", "BRNG", "EAST", "NORTH", "X", "Y", "Z", "DX", "DY", "DZ"]
CONFIDENCE = [1.44, 1.645, 1.96, 2.327, 2.576, 2.81, 3.291]
POWER = [2.326, 1.645, 1.282, 1.037, 0.842]

# name: (convergence, max_iterations, auto_scale, confidence, power, auto_reject, auto_weight)
DEFAULT = (1e-6, 10, 0, 6, 4, 1, 0)
WEIGHTED = (1e-6, 10, 0, 6, 4, 0, 1)
CASES = {
    "sample": (0.1, 10, 0, 6, 4, 1, 0),
    **{name: DEFAULT for name in ("grid6", "grid6_blunder", "heights", "cartesian", "grid48", "trilateration",
                                  "intersection", "held_later", "held_later_blunder", "two_intersections",
                                  "one_distance")},
    "grid6_blunder_weight": WEIGHTED,
    "trilateration_weight": WEIGHTED,
}
DATA_FILE = {"grid6_blunder_weight": "grid6_blunder", "trilateration_weight": "trilateration"}


def atan2_bearing(de, dn):
    if dn == 0.0:
        return math.pi / 2 if de > 0 else (-math.pi / 2 if de < 0 else 0.0)
    return math.atan2(de, dn)


def read(path):
    """A plain reading of the data format for well-formed files (whitespace-separated)."""
    nodes, obs, section = [], [], None
    for line in open(path):
        rec = line.strip()
        if rec.startswith("[NODES]"):
            section = "n"
            continue
        if rec.startswith("[OBSERVATIONS]"):
            section = "o"
            continue
        if not rec or rec.startswith("/") or section is None:
            continue
        f = rec.split()
        if section == "n":
            c = UNITS[int(f[2])]
            nodes.append(dict(id=int(f[0]), name=f[1], xyz=[float(f[3]) * c, float(f[4]) * c,
                                                            float(f[5]) * c]))
        else:
            c = UNITS[int(f[3])]
            obs.append(dict(at=int(f[0]), to=int(f[1]), type=TYPES.index(f[2].upper()),
                            value=float(f[4]) * c, sd=float(f[5]) * c))
    row = {}
    for i, n in enumerate(nodes):
        row[n["id"]] = i
    for o in obs:
        o["f"], o["t"] = row[o["at"]], row[o["to"]]
    grid = obs[0]["type"] < 4
    if grid:
        have = {o["type"] for o in obs}
        n0, n1 = nodes[0], nodes[1]
        east_northings = [nodes[o["f"]]["xyz"][1] for o in obs if o["type"] == 2]
        north_eastings = [nodes[o["f"]]["xyz"][0] for o in obs if o["type"] == 3]
        if not east_northings:
            obs.append(dict(at=n0["id"], to=n0["id"], type=2, value=n0["xyz"][0], sd=0.1, f=0, t=0))
            east_northings.append(n0["xyz"][1])
        if not north_eastings:
            obs.append(dict(at=n0["id"], to=n0["id"], type=3, value=n0["xyz"][1], sd=0.1, f=0, t=0))
            north_eastings.append(n0["xyz"][0])
        es = [n["xyz"][0] for n in nodes]
        ns = [n["xyz"][1] for n in nodes]
        same_place = 1e-9 * max(max(es) - min(es), max(ns) - min(ns))
        oriented = (max(east_northings) - min(east_northings) > same_place or
                    max(north_eastings) - min(north_eastings) > same_place)
        if 1 not in have and not oriented:
            obs.append(dict(at=n0["id"], to=n1["id"], type=1, f=0, t=1, sd=0.001,
                            value=atan2_bearing(n1["xyz"][0] - n0["xyz"][0],
                                                n1["xyz"][1] - n0["xyz"][1])))
    return nodes, obs, grid


def equation(xyz, o, k):
    """Computed value and design row (dict unknown -> coefficient) of one observation."""
    F, T = xyz[o["f"]], xyz[o["t"]]
    d = [T[a] - F[a] for a in range(3)]
    d = [1e-7 if v == 0.0 else v for v in d]
    de, dn, dh = d
    f, t = o["f"] * k, o["t"] * k
    ty = o["type"]
    if ty == 0:
        D = math.sqrt(de * de + dn * dn + dh * dh)
        return D, {f: -de / D, f + 1: -dn / D, t: de / D, t + 1: dn / D}
    if ty == 1:
        # d/dE atan2(dE, dN) = dN / (dE^2 + dN^2): the plane distance, whatever the heights.
        P2 = de * de + dn * dn
        return atan2_bearing(de, dn), {f: -dn / P2, f + 1: de / P2, t: dn / P2, t + 1: -de / P2}
    if ty in (2, 4):
        return F[0], {f: 1.0}
    if ty in (3, 5):
        return F[1], {f + 1: 1.0}
    if ty == 6:
        return F[2], {f + 2: 1.0}
    a = ty - 7
    return d[a], {f + a: -1.0, t + a: 1.0}


def ellipse(q):
    def axis(qa, qb, qab, th):
        c, s = math.cos(th), math.sin(th)
        return math.sqrt(abs(qb * c * c + qa * s * s + 2 * qab * s * c))

    def plane(a, b):
        th = atan2_bearing(2 * q[a][b], q[b][b] - q[a][a]) / 2
        return th, axis(q[a][a], q[b][b], q[a][b], th), axis(q[a][a], q[b][b], q[a][b],
                                                            th + math.pi / 2)

    if len(q) == 2:
        th, big, small = plane(0, 1)
        tol = 1e-9 * (abs(q[0][0]) + abs(q[1][1]))
        if abs(q[1][1] - q[0][0]) <= tol and abs(q[0][1]) <= tol:
            th = 0.0  # a circle: its orientation would only be the rounding of the solve
    else:
        planes = [plane(0, 1), plane(0, 2), plane(1, 2)]
        A = [p[1] for p in planes]
        li = 0
        if A[1] > A[0]:
            li = 1
        if A[2] > A[0] and A[2] > A[1]:
            li = 2
        si = 0
        if A[1] < A[0]:
            si = 1
        if A[2] < min(A[0], A[1]):
            si = 2
        th, big, small = planes[li][0], A[li], planes[si][2]
    if big < small:
        big, small = small, big
    return big * 2.447, small * 2.447, th


def adjust(nodes, obs, grid, opts):
    conv, max_iter, auto_scale, ci, pi_, auto_reject, auto_weight = opts
    crit = round(CONFIDENCE[ci], 3)
    delta0 = CONFIDENCE[ci] + POWER[pi_]
    k = 2 if grid else 3
    u = len(nodes) * k
    xyz = [list(n["xyz"]) for n in nodes]
    sd = [o["sd"] for o in obs]
    state = [0] * len(obs)
    used = list(range(len(obs)))
    stats = {}
    n, passes, repeats_this = 0, 0, 0
    converged = False
    while n < max_iter:
        p = {o: (99999.9 if sd[o] == 0 else 1 / sd[o] ** 2) for o in used}
        A = np.zeros((len(used), u))
        m = np.zeros(len(used))
        for r, o in enumerate(used):
            comp, row = equation(xyz, obs[o], k)
            for j, a in row.items():
                A[r, j] += a
            mis = obs[o]["value"] - comp
            if obs[o]["type"] == 1:
                mis = math.remainder(mis, 2 * math.pi)
            m[r] = mis
        P = np.array([p[o] for o in used])
        N = A.T @ (A * P[:, None])
        Q = np.linalg.inv(N)
        x = Q @ (A.T @ (P * m))
        j = int(np.argmax(np.abs(x)))
        converged = abs(x[j]) < conv
        v = np.clip(m - A @ x, -10000, 10000)
        qv = np.einsum("ij,jk,ik->i", A, Q, A)
        stats = {}
        for r, o in enumerate(used):
            sv = math.sqrt(abs(1 / p[o] - qv[r]))
            if p[o] * sv * sv < 1e-9:
                stats[o] = (v[r], 0.0, 0.0, 10000.0)
            else:
                stats[o] = (v[r], sv, v[r] / sv, float(np.clip(delta0 / p[o] / sv, -1e4, 1e4)))
        worst, worst_w = -1, -1
        big, big_w = 0.0, 0.0
        for o in used:
            w = abs(stats[o][2])
            if w > big:
                big, worst = w, o
            if sd[o] > 0 and w > big_w:
                big_w, worst_w = w, o
        r_dof = len(used) - u
        vf = 0.0 if r_dof <= 0 else sum(p[o] * stats[o][0] ** 2 for o in used) / r_dof
        may = converged and repeats_this < len(used)
        if may and (auto_weight or auto_reject):
            cand, limit = (worst_w, crit * (1 + 1e-9)) if auto_weight else (worst, crit)
            if cand >= 0 and abs(stats[cand][2]) > limit:
                top = abs(stats[cand][2])
                sharing = [o for o in used if abs(abs(stats[o][2]) - top) <= 1e-5 * top]
                if len(sharing) > 1 or (not auto_weight and r_dof <= 1):
                    may = False  # a blunder indicated but not localised: nothing is acted on
        reject_due = not auto_weight and auto_reject and worst >= 0 and abs(stats[worst][2]) > crit
        if may and auto_weight and worst_w >= 0 and abs(stats[worst_w][2]) > crit * (1 + 1e-9):
            # The SD that brings w to the critical value: sd'^2 = sd^2 ((w/c)^2 - 1 + r) / r.
            ratio = abs(stats[worst_w][2]) / crit
            rn = p[worst_w] * stats[worst_w][1] ** 2
            sd[worst_w] *= math.sqrt((ratio * ratio - 1 + rn) / rn)
            state[worst_w] = 1
            repeats_this += 1
            continue
        if may and reject_due:
            state[worst] = 2
            used.remove(worst)
            repeats_this += 1
            continue
        if not converged and auto_scale and r_dof > 0:
            for o in used:
                sd[o] *= math.sqrt(vf)
        for i in range(len(nodes)):
            for a in range(k):
                xyz[i][a] += x[i * k + a]
        passes += 1
        repeats_this = 0
        if converged:
            break
        n += 1
    # Ellipses and external reliability from the last solve.
    ell = []
    for i in range(len(nodes)):
        blk = Q[i * k:(i + 1) * k, i * k:(i + 1) * k]
        ell.append(ellipse([[blk[a][b] for b in range(k)] for a in range(k)]))
    ext = []
    for i in range(len(nodes)):
        best_v, best_o = None, -1
        for a in range(k):
            jj = i * k + a
            val, vo = 0.0, -1
            for r, o in enumerate(used):
                if obs[o]["type"] in (2, 3):
                    continue
                terms = Q[jj] * A[r]
                t = float(terms.sum())
                # Less than a billionth of its terms: what rounding leaves of a cancellation.
                if abs(t) <= 1e-9 * float(np.abs(terms).sum()):
                    continue
                value = abs(p[o] * stats[o][3] * t)
                if value > val:
                    val, vo = value, o
            val = 0.0 if vo < 0 else min(val, 10000.0)
            if best_v is None or val > best_v:
                best_v, best_o = val, vo
        ext.append((best_v, best_o))
    return dict(xyz=xyz, ell=ell, ext=ext, stats=stats, state=state, sd=sd, vf=vf, dof=r_dof,
                passes=passes, converged=converged)


def write_fixture(name, opts, nodes, obs, res):
    path = os.path.join(DATA, name + ".expected")
    with open(path, "w") as out:
        out.write("# Written by tools/adjust_network_check.py from %s.txt; do not edit.\n"
                  % DATA_FILE.get(name, name))
        out.write("options %r %d %d %d %d %d %d\n" % opts)
        out.write("summary %d %d %r %d %d\n" % (len(nodes), len(obs), res["vf"], res["dof"],
                                                 res["passes"]))
        for i, n in enumerate(nodes):
            e = res["ell"][i]
            out.write("node %d %r %r %r %r %r %r %r %d\n" % (
                i, res["xyz"][i][0], res["xyz"][i][1], res["xyz"][i][2], e[0], e[1], e[2],
                res["ext"][i][0], res["ext"][i][1]))
        for o in range(len(obs)):
            v, sv, w, mde = res["stats"].get(o, (0.0, 0.0, 0.0, 0.0))
            out.write("obs %d %d %r %r %r %r %r\n" % (o, res["state"][o], res["sd"][o], v, sv, w,
                                                       mde))


# ---- Data files (deterministic) -------------------------------------------------------------


def make_data():
    rng = np.random.default_rng(22)
    # Six nodes at one height, distances and bearings between most pairs.
    pts = [(1000.0, 2000.0), (1250.0, 2040.0), (1480.0, 1990.0), (1020.0, 2260.0),
           (1270.0, 2300.0), (1500.0, 2250.0)]
    pairs = [(0, 1), (1, 2), (3, 4), (4, 5), (0, 3), (1, 4), (2, 5), (0, 4), (1, 5), (1, 3),
             (2, 4)]
    brngs = [(0, 1), (0, 3), (1, 4), (2, 5), (3, 4), (4, 2)]

    def grid_file(path, blunder):
        lines = ["/ Six stations at one height, distances (5 mm) and bearings (5\")", "[NODES]"]
        for i, (e, nn) in enumerate(pts):
            de, dn = rng.normal(0, 0.3, 2) if i else (0.0, 0.0)
            lines.append("%d P%d 9001 %.3f %.3f 50" % (i + 1, i + 1, e + de, nn + dn))
        lines.append("[OBSERVATIONS]")
        lines.append("1 1 EAST 9001 %.3f 0.001" % pts[0][0])
        lines.append("1 1 NORTH 9001 %.3f 0.001" % pts[0][1])
        for idx, (a, b) in enumerate(pairs):
            d = math.hypot(pts[b][0] - pts[a][0], pts[b][1] - pts[a][1]) + rng.normal(0, 0.003)
            if blunder and idx == 5:
                d += 0.5
            lines.append("%d %d DIST 9001 %.4f 0.005" % (a + 1, b + 1, d))
        for a, b in brngs:
            br = math.degrees(math.atan2(pts[b][0] - pts[a][0], pts[b][1] - pts[a][1]))
            br = (br + 360.0) % 360.0 + rng.normal(0, 0.0008)
            lines.append("%d %d BRNG 9102 %.6f 0.0014" % (a + 1, b + 1, br))
        open(path, "w").write("\n".join(lines) + "\n")

    grid_file(os.path.join(DATA, "grid6.txt"), False)
    rng = np.random.default_rng(22)
    grid_file(os.path.join(DATA, "grid6_blunder.txt"), True)

    # Heights that differ a lot: bearings must not feel them, distances are spatial.
    hp = [(500.0, 500.0, 10.0), (800.0, 560.0, 95.0), (700.0, 850.0, 160.0),
          (420.0, 780.0, 40.0)]
    lines = ["/ Four stations at very different heights", "[NODES]"]
    for i, (e, nn, h) in enumerate(hp):
        de, dn = rng.normal(0, 0.5, 2) if i else (0.0, 0.0)
        lines.append("%d H%d 9001 %.3f %.3f %.3f" % (i + 1, i + 1, e + de, nn + dn, h))
    lines.append("[OBSERVATIONS]")
    lines.append("1 1 EAST 9001 500 0.01")
    lines.append("1 1 NORTH 9001 500 0.01")
    for a, b in [(0, 1), (1, 2), (2, 3), (3, 0), (0, 2), (1, 3)]:
        d = math.dist(hp[a], hp[b]) + rng.normal(0, 0.004)
        lines.append("%d %d DIST 9001 %.4f 0.005" % (a + 1, b + 1, d))
    for a, b in [(0, 1), (0, 2), (1, 2), (2, 3), (3, 0)]:
        br = math.atan2(hp[b][0] - hp[a][0], hp[b][1] - hp[a][1]) + rng.normal(0, 2e-5)
        lines.append("%d %d BRNG 9101 %.8f 0.00003" % (a + 1, b + 1, br))
    open(os.path.join(DATA, "heights.txt"), "w").write("\n".join(lines) + "\n")

    # A cartesian network with every observation type X to DZ.
    cp = [(4000000.0, 300000.0, 4900000.0), (4000150.0, 300220.0, 4899880.0),
          (3999900.0, 300310.0, 4900090.0), (4000080.0, 299950.0, 4900140.0)]
    lines = ["/ Cartesian network: X, Y, Z of two stations and baselines", "[NODES]"]
    for i, c in enumerate(cp):
        off = rng.normal(0, 0.2, 3) if i else np.zeros(3)
        lines.append("%d C%d 9001 %.3f %.3f %.3f" % (i + 1, i + 1, c[0] + off[0], c[1] + off[1],
                                                     c[2] + off[2]))
    lines.append("[OBSERVATIONS]")
    for a, name in enumerate("XYZ"):
        lines.append("1 1 %s 9001 %.3f 0.002" % (name, cp[0][a]))
        lines.append("3 3 %s 9001 %.4f 0.02" % (name, cp[2][a] + rng.normal(0, 0.01)))
    for a, b in [(0, 1), (1, 2), (2, 3), (3, 0), (0, 2), (1, 3)]:
        for ax, name in enumerate(["DX", "DY", "DZ"]):
            d = cp[b][ax] - cp[a][ax] + rng.normal(0, 0.003)
            lines.append("%d %d %s 9001 %.4f 0.004" % (a + 1, b + 1, name, d))
    open(os.path.join(DATA, "cartesian.txt"), "w").write("\n".join(lines) + "\n")

    # A grid of 8 x 6 stations: large enough for the normal matrix to be sparse.
    rng = np.random.default_rng(48)
    cols, rows = 8, 6
    lines = ["/ 8 x 6 stations 100 m apart, distances and bearings to neighbours", "[NODES]"]
    for r in range(rows):
        for c in range(cols):
            de, dn = rng.normal(0, 0.3, 2) if r or c else (0.0, 0.0)
            lines.append("%d G%d 9001 %.3f %.3f 0" % (r * cols + c + 1, r * cols + c + 1,
                                                      1000 + 100 * c + de, 5000 + 100 * r + dn))
    lines.append("[OBSERVATIONS]")
    lines.append("1 1 EAST 9001 1000 0.001")
    lines.append("1 1 NORTH 9001 5000 0.001")
    for r in range(rows):
        for c in range(cols):
            for c2, r2 in ((c + 1, r), (c, r + 1), (c + 1, r + 1)):
                if c2 >= cols or r2 >= rows or (c2 != c and r2 != r and (c + r) % 3):
                    continue
                a, b = r * cols + c + 1, r2 * cols + c2 + 1
                de, dn = 100.0 * (c2 - c), 100.0 * (r2 - r)
                lines.append("%d %d DIST 9001 %.4f 0.005" % (a, b, math.hypot(de, dn) +
                                                            rng.normal(0, 0.003)))
                if r2 == r or c2 == c:
                    lines.append("%d %d BRNG 9101 %.8f 0.00002" % (
                        a, b, math.atan2(de, dn) + rng.normal(0, 1e-5)))
    open(os.path.join(DATA, "grid48.txt"), "w").write("\n".join(lines) + "\n")


def main():
    if "--make-data" in sys.argv:
        make_data()
    for name, opts in CASES.items():
        nodes, obs, grid = read(os.path.join(DATA, DATA_FILE.get(name, name) + ".txt"))
        res = adjust(nodes, obs, grid, opts)
        write_fixture(name, opts, nodes, obs, res)
        print("%-22s passes %d  dof %d  vf %.6g  rejected/weighted %s" % (
            name, res["passes"], res["dof"], res["vf"],
            [o for o, s in enumerate(res["state"]) if s]))


if __name__ == "__main__":
    main()
