#!/usr/bin/env python3
"""Reference values for the motion tests, computed in double precision with
plain Python arithmetic (no engine code): quaternions from Euler angles and
back, spherical blends, Bezier curve values and the poses of small motions.

    motion_reference.py            prints the C++ table the tests include
    motion_reference.py --check F  fails when F differs from what it prints
"""
import math
import sys

# ---------------------------------------------------------------- quaternions
# (x, y, z, w); mul(p, q) is the Hamilton product p q.


def mul(p, q):
    px, py, pz, pw = p
    qx, qy, qz, qw = q
    return (pw * qx + px * qw + py * qz - pz * qy,
            pw * qy + py * qw + pz * qx - px * qz,
            pw * qz + pz * qw + px * qy - py * qx,
            pw * qw - px * qx - py * qy - pz * qz)


def axis_angle(axis, angle):
    s = math.sin(angle / 2)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(angle / 2))


def from_euler(x, y, z):
    # The x turn first, then y, then z: qz qy qx.
    return mul(axis_angle((0, 0, 1), z), mul(axis_angle((0, 1, 0), y), axis_angle((1, 0, 0), x)))


def normalize(q):
    n = math.sqrt(sum(c * c for c in q))
    return q if n == 0 else tuple(c / n for c in q)


def rotation_matrix(q):
    """Rows of the rotation matrix of a unit quaternion (column vectors)."""
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def to_euler(q):
    # Read back from the matrix R = Rz Ry Rx: R[2][0] = -sin y,
    # R[2][1] / R[2][2] = tan x, R[1][0] / R[0][0] = tan z.
    r = rotation_matrix(q)
    return (math.atan2(r[2][1], r[2][2]), math.asin(max(-1.0, min(1.0, -r[2][0]))), math.atan2(r[1][0], r[0][0]))


def conjugate(q):
    return (-q[0], -q[1], -q[2], q[3])


def slerp(a, b, t):
    """Unit quaternions: a turned by the fraction t of the rotation from a to
    b, along the shorter arc (b is flipped when it points away from a)."""
    if sum(p * q for p, q in zip(a, b)) < 0:
        b = tuple(-v for v in b)
    rel = mul(conjugate(a), b)
    sine = math.sqrt(rel[0] ** 2 + rel[1] ** 2 + rel[2] ** 2)
    if sine < 1e-12:
        return a
    angle = 2 * math.atan2(sine, rel[3])
    axis = (rel[0] / sine, rel[1] / sine, rel[2] / sine)
    return mul(a, axis_angle(axis, angle * t))


# -------------------------------------------------------------------- matrices
# 4x4 as rows; points are columns, so A B applies B first.


def rigid(q, p):
    r = rotation_matrix(q)
    return [r[0] + [p[0]], r[1] + [p[1]], r[2] + [p[2]], [0.0, 0.0, 0.0, 1.0]]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def column_major(m):
    return [m[r][c] for c in range(4) for r in range(4)]


IDENTITY = [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]

# ---------------------------------------------------------------------- tracks


def sample(keys, time, looping, lerp, none):
    """The value of (frame, value) keys at a time; the loop's period is one
    frame longer than the keys span, the last key blending to the first."""
    if not keys:
        return none
    if len(keys) == 1:
        return keys[0][1]
    first, last = keys[0][0], keys[-1][0]
    if time <= first:
        return keys[0][1]
    if time >= last:
        if not looping:
            return keys[-1][1]
        time = first + math.fmod(time - first, last - first + 1)
        if time >= last:
            return lerp(keys[-1][1], keys[0][1], time - last)
    for (f0, v0), (f1, v1) in zip(keys, keys[1:]):
        if f0 <= time < f1:
            return lerp(v0, v1, (time - f0) / (f1 - f0))
    return keys[-1][1]


def lerp3(a, b, u):
    return tuple(p + u * (q - p) for p, q in zip(a, b))


def position_at(bone, time, looping):
    return sample(bone["position_keys"], time, looping, lerp3, (0.0, 0.0, 0.0))


def rotation_at(bone, time, looping):
    return sample(bone["rotation_keys"], time, looping, slerp, (0.0, 0.0, 0.0, 1.0))


# --------------------------------------------------------------------- bezier
# The curve reading the tests pin: the segment holding t, halved until its
# control points are within 0.001 (squared) of the chord, read linearly.


def dist2_to_segment(p, a, b):
    if a == b:
        return (p[0] - a[0]) ** 2 + (p[1] - a[1]) ** 2
    abx, aby = b[0] - a[0], b[1] - a[1]
    s = ((p[0] - a[0]) * abx + (p[1] - a[1]) * aby) / (abx * abx + aby * aby)
    s = max(0.0, min(1.0, s))
    cx, cy = a[0] + s * abx, a[1] + s * aby
    return (p[0] - cx) ** 2 + (p[1] - cy) ** 2


def halves(seg):
    mid = lambda a, b: ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    p0, p1, p2, p3 = seg
    m01, m12, m23 = mid(p0, p1), mid(p1, p2), mid(p2, p3)
    m012, m123 = mid(m01, m12), mid(m12, m23)
    m = mid(m012, m123)
    return (p0, m01, m012, m), (m, m123, m23, p3)


def curve_value(segments, t):
    found = None
    for seg in segments:
        if t < seg[0][0]:
            return seg[0][1]
        if seg[0][0] <= t <= seg[3][0]:
            found = seg
            break
    if found is None:
        return segments[-1][3][1]
    seg = found
    while max(dist2_to_segment(seg[1], seg[0], seg[3]), dist2_to_segment(seg[2], seg[0], seg[3])) > 0.001:
        left, right = halves(seg)
        seg = left if left[0][0] <= t <= left[3][0] else right
    u = (t - seg[0][0]) / (seg[3][0] - seg[0][0])
    v = 1 - u
    return v ** 3 * seg[0][1] + 3 * u * v * v * seg[1][1] + 3 * u * u * v * seg[2][1] + u ** 3 * seg[3][1]


# --------------------------------------------------------------------- motions
# Bones in file order; parents come before their children here.

def euler_degrees(x, y, z):
    return from_euler(math.radians(x), math.radians(y), math.radians(z))


def skeleton(shift):
    """Four bones: hip (root), spine and leg under hip, foot under leg."""
    return [
        {"name": "hip", "parent": "", "position": (0.0, 1.0, 0.0), "rotation": euler_degrees(0, 30, 0),
         "position_keys": [(0, (0.0, 0.0, 0.0)), (10, (0.5 + shift, 0.0, 0.0)), (20, (1.0, 0.5, 0.0))],
         "rotation_keys": [(0, euler_degrees(0, 0, 0)), (10, euler_degrees(0, 0, 45 + shift * 10)),
                           (20, euler_degrees(20, 0, 90))]},
        {"name": "spine", "parent": "hip", "position": (0.0, 0.5, 0.0), "rotation": euler_degrees(10, 0, 0),
         "position_keys": [], "rotation_keys": [(0, euler_degrees(0, 0, 0)), (20, euler_degrees(0, 60, 0))]},
        {"name": "leg", "parent": "hip", "position": (0.2, -0.1, 0.0), "rotation": euler_degrees(0, 0, -20),
         "position_keys": [(5, (0.0, -0.1 * shift, 0.0))], "rotation_keys": [(0, euler_degrees(-30 - shift * 5, 0, 0)),
                                                                              (15, euler_degrees(40, 10, 0))]},
        {"name": "foot", "parent": "leg", "position": (0.0, -0.4, 0.1), "rotation": (0.0, 0.0, 0.0, 1.0),
         "position_keys": [(0, (0.0, 0.0, 0.0)), (20, (0.0, 0.0, 0.2))],
         "rotation_keys": [(0, euler_degrees(0, 0, 0)), (10, euler_degrees(-20, 0, 0)), (20, euler_degrees(10, 0, 0))]},
    ]


def local(kind, bone, time, looping):
    p, r = position_at(bone, time, looping), rotation_at(bone, time, looping)
    if kind == 5:
        return rigid(mul(bone["rotation"], r), tuple(a + b for a, b in zip(bone["position"], p)))
    if kind == 3:
        return rigid(r, p)
    # kind 2: the rest transform, then the keys
    return matmul(rigid(bone["rotation"], bone["position"]), rigid(r, p))


def pose(kind, bones, time, looping):
    matrices = {}
    for bone in bones:
        parent = matrices.get(bone["parent"], IDENTITY)
        matrices[bone["name"]] = matmul(parent, local(kind, bone, time, looping))
    return [matrices[b["name"]] for b in bones]


def blend(mine, theirs, my_time, their_time, a, b):
    w = b / (a + b)
    matrices = {}
    others = {o["name"]: o for o in theirs}
    for bone in mine:
        p = tuple(x + y for x, y in zip(bone["position"], position_at(bone, my_time, True)))
        r = mul(bone["rotation"], rotation_at(bone, my_time, True))
        other = others.get(bone["name"])
        if other is not None:
            po = tuple(x + y for x, y in zip(other["position"], position_at(other, their_time, True)))
            ro = mul(other["rotation"], rotation_at(other, their_time, True))
            p = tuple(x + (y - x) * w for x, y in zip(p, po))
            r = slerp(r, ro, w)
        parent = matrices.get(bone["parent"], IDENTITY)
        matrices[bone["name"]] = matmul(parent, rigid(r, p))
    return [matrices[b["name"]] for b in mine]


# ---------------------------------------------------------------------- output


def f(v):
    text = repr(float(v))
    return text + "f" if "e" in text or "." in text else text + ".0f"


def floats(values):
    return "{" + ", ".join(f(v) for v in values) + "}"


def emit():
    out = ["// Generated by motion_reference.py: do not edit.", ""]

    out.append("constexpr EulerCase kEulerCases[] = {")
    for angles in [(0, 0, 0), (90, 0, 0), (0, 90, 0), (0, 0, 90), (30, 45, 60), (-120, 20, 170), (10, -80, -35)]:
        q = euler_degrees(*angles)
        e = to_euler(q)
        out.append("    {%s, %s, %s}," % (floats(math.radians(a) for a in angles), floats(q), floats(e)))
    out.append("};")
    out.append("")

    out.append("constexpr SlerpCase kSlerpCases[] = {")
    pairs = [(euler_degrees(0, 0, 0), euler_degrees(0, 90, 0)), (euler_degrees(10, 20, 30), euler_degrees(-40, 50, 60)),
             (euler_degrees(0, 0, 10), tuple(-c for c in euler_degrees(0, 0, 170)))]
    for a, b in pairs:
        for t in (0.0, 0.25, 0.5, 1.0):
            out.append("    {%s, %s, %s, %s}," % (floats(a), floats(b), f(t), floats(slerp(a, b, t))))
    out.append("};")
    out.append("")

    curve = [((0.0, 1.0), (2.0, 4.0), (6.0, -2.0), (10.0, 3.0)), ((10.0, 3.0), (12.0, 3.0), (18.0, 8.0), (20.0, 8.0))]
    out.append("constexpr BezierSegment kCurve[] = {")
    for seg in curve:
        out.append("    {%s}," % ", ".join(floats(p) for p in seg))
    out.append("};")
    out.append("constexpr CurveCase kCurveCases[] = {")
    for t in (-5.0, 0.0, 1.0, 2.5, 5.0, 7.25, 10.0, 13.0, 19.5, 20.0, 25.0):
        out.append("    {%s, %s}," % (f(t), f(curve_value(curve, t))))
    out.append("};")
    out.append("")

    out.append("// Bones of the fixture skeletons (the second one's keys shifted).")
    for label, shift in (("kSkeletonA", 0.0), ("kSkeletonB", 1.0)):
        out.append("const FixtureBone %s[] = {" % label)
        for bone in skeleton(shift):
            pkeys = ", ".join("{%d, %s}" % (k, floats(v)) for k, v in bone["position_keys"])
            rkeys = ", ".join("{%d, %s}" % (k, floats(v)) for k, v in bone["rotation_keys"])
            out.append('    {u"%s", u"%s", %s, %s, {%s}, {%s}},' % (bone["name"], bone["parent"], floats(bone["position"]),
                                                                    floats(bone["rotation"]), pkeys, rkeys))
        out.append("};")
    out.append("")

    out.append("// Each bone's matrix (column-major), in bone order.")
    out.append("const PoseCase kPoseCases[] = {")
    bones = skeleton(0.0)
    for kind in (5, 3, 2):
        for time, looping in ((0.0, False), (5.0, False), (12.5, True), (20.0, False), (20.5, True), (33.0, True),
                              (33.0, False), (-4.0, True)):
            matrices = pose(kind, bones, time, looping)
            rows = ", ".join(floats(column_major(m)) for m in matrices)
            out.append("    {%d, %s, %s, {%s}}," % (kind, f(time), "true" if looping else "false", rows))
    out.append("};")
    out.append("")

    out.append("// Kind-2 rest pose: the rest transforms alone.")
    rest = {}
    rows = []
    for bone in bones:
        rest[bone["name"]] = matmul(rest.get(bone["parent"], IDENTITY), rigid(bone["rotation"], bone["position"]))
        rows.append(floats(column_major(rest[bone["name"]])))
    out.append("const std::array<float, 16> kRestPose[] = {%s};" % ", ".join(rows))
    out.append("")

    out.append("// A at its time blended with B at its time; the weight of B is b / (a + b).")
    out.append("const BlendCase kBlendCases[] = {")
    theirs = skeleton(1.0)[:3]  # B has no foot: A's foot keeps its own values
    for my_time, their_time, a, b in ((5.0, 12.0, 0.25, 0.75), (17.0, 3.0, 1.0, 1.0), (8.0, 8.0, 1.0, 0.0),
                                      (2.0, 30.0, 0.0, 2.0)):
        matrices = blend(bones, theirs, my_time, their_time, a, b)
        rows = ", ".join(floats(column_major(m)) for m in matrices)
        out.append("    {%s, %s, %s, %s, {%s}}," % (f(my_time), f(their_time), f(a), f(b), rows))
    out.append("};")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    text = emit()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as committed:
            if committed.read() != text:
                sys.exit("%s differs from motion_reference.py's output: run it again" % sys.argv[2])
        sys.exit(0)
    sys.stdout.write(text)
