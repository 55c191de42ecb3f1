/*
 * Does the vector, rotation, matrix, colour, box and scalar arithmetic that is too long for the
 * header. Rotations are built from angles, axes or directions as quaternions, TRS turns them into
 * matrices, and View inverts such a matrix; projection, inversion and matrix products are handed
 * to glm through plain copies. Angles come in and go out in degrees and become radians just around
 * the trigonometric calls. Nothing is kept between calls: the damping functions store their speed
 * in a variable the caller owns and must pass again on the next step.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace engine {

namespace {
// Vectors of this length or shorter normalize to zero, so callers such as LookRotation test for a
// zero result instead of dividing by a tiny length.
constexpr float kNormalizeEpsilon = 1e-5f;

glm::mat4 ToGlm(const Matrix4x4& m) {
    glm::mat4 g;
    // Both types hold 16 floats column by column, so a raw copy keeps the layout and needs no
    // transpose.
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(float) * 16);
    return g;
}
Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 m;
    std::memcpy(&m.m[0][0], &g[0][0], sizeof(float) * 16);
    return m;
}
float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next line.
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the [0, 360)
    // range.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Vector2 Vector2::normalized() const {
    float len = magnitude();
    return len > kNormalizeEpsilon ? *this / len : Vector2{};
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float len = d.magnitude();
    // The zero-length test matters for a negative maxDelta, where the first test fails and the
    // division below would be by zero. From (0, 0) to (3, 4) with maxDelta 1 the length is 5 and
    // the result is (0.6, 0.8).
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Vector3 Vector3::Normalize(Vector3 v) {
    float len = v.magnitude();
    return len > kNormalizeEpsilon ? v / len : Vector3{};
}
float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    // The cross product points along axis for a positive turn: from +Z to +X about +Y it is (0, 1,
    // 0), giving +90. A zero dot product, as for parallel vectors, keeps the angle positive.
    float s = Dot(axis, Cross(from, to));
    return s < 0 ? -a : a;
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    // Squaring loses the sign of maxDistanceDelta, so it is tested separately; a negative value
    // then moves current away from target.
    if (sq == 0.0f || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    float len = std::sqrt(sq);
    return current + d / len * maxDistanceDelta;
}
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.sqrMagnitude();
    if (sq < Mathf::Epsilon) return {};
    // Dividing by the squared length means onNormal needn't be a unit vector: (3, 4, 0) on (0, 2,
    // 0) gives 8 / 4 = 2 and so (0, 4, 0).
    return onNormal * (Dot(v, onNormal) / sq);
}
// A zero normal makes Project return zero, so v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Compares squares first, so the square root is paid just for vectors that are too long. An
    // infinite maxLength fails the test and leaves v alone, which SmoothDamp relies on for its
    // default maxSpeed.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}
Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) for the decay over this step. With smoothTime 0.5 and deltaTime 0.25,
    // omega is 4, x is 1 and e is 1 / 2.715, about 0.368.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = ClampMagnitude(change, maxChange);
    // Moves the working target so that it lies exactly the clamped change away from current;
    // originalTo keeps the real one for the overshoot test.
    target = current - change;
    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * e;
    Vector3 output = target + (change + temp) * e;
    // Never overshoot the target.
    if (Dot(originalTo - current, output - originalTo) > 0) {
        // Output is set first, so the difference on the next line is zero and the spring stops
        // instead of swinging back.
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // q = qy * qx * qz: Z applied first, then X, then Y.
    float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
    // Each factor turns about one axis and holds the sine and cosine of half the angle. Changing
    // the order of the product below would break eulerAngles, which assumes it.
    Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = Vector3::Normalize(axis);
    // An axis too short to normalize gives no rotation.
    if (n.sqrMagnitude() == 0.0f) return identity();
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix rows of R = Ry * Rx * Rz; see Euler().
    Quaternion q = Normalize(*this);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m00 = 1 - 2 * (yy + zz), m02 = 2 * (xz + wy);
    float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
    float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
    // For this order m12 is -sin(x). The clamp keeps rounding from sending asin outside its
    // domain. Since asin yields -90 to 90, Euler(120, 0, 0) reads back as about (60, 180, 180),
    // the same rotation in other angles.
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // Past about 89.74 degrees of pitch, cos(x) is close to zero, and so are m02, m22, m10 and
    // m11, which all carry it as a factor. Their atan2 would be mostly rounding noise, so yaw is
    // taken from m20 and m00 instead.
    if (std::fabs(sx) > 0.99999f) {
        // Looking straight up or down: roll folds into yaw.
        ex = std::asin(sx);
        ey = std::atan2(-m20, m00);
        ez = 0;
    } else {
        ex = std::asin(sx);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q×v) + 2q×(q×v)
    Vector3 u{x, y, z};
    // Two cross products replace the full q * v * inverse(q) product. The shortcut holds for a
    // unit quaternion; another length would distort the result.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float len = std::sqrt(Dot(q, q));
    // Epsilon is the smallest positive float, so this catches just a length of zero.
    if (len < Mathf::Epsilon) return identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = Vector3::Normalize(forward);
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // Also taken when up is zero. The helper axis is switched when f lies near X, so that the
    // first cross product can't vanish too. For f = (0, 1, 0) the two products give (0, 0, 1) and
    // then r = (-1, 0, 0), which makes u (0, 0, 1).
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right.
        r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
        r = Vector3::Cross(r, f);
    }
    r = Vector3::Normalize(r);
    // Already unit length, since f and r are perpendicular unit vectors. Recomputing it drops
    // whatever part of the given up lay along forward.
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are right, up, forward.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves for a component that is well away from zero and divides by s, which is
    // four times that component. No rotation has trace 3, so s = 4 and w = 1; a half turn about Y
    // has trace -1 and takes the m11 branch, where s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = Vector3::Normalize(from), b = Vector3::Normalize(to);
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite vectors the cross product and 1 + d both vanish, so any axis perpendicular to a
    // will do for the half turn; up replaces right when a lies along X.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and 1 + d is 1 + cos, which after normalizing are the sine
    // and cosine of the half angle. From +X to +Y this is (0, 0, 1, 1), or 90 degrees about Z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one end makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 3.6 degrees of rotation sin(theta) gets too small to divide by, and a normalized
    // straight blend is nearly identical.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The absolute dot treats q and -q as equal. Rotations closer than about 0.16 degrees report
    // exactly 0, and RotateTowards uses that to avoid dividing by zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the way: 30 degrees out of 90 gives t = 1/3. Slerp clamps
    // a negative fraction to 0, so a negative step stays at from.
    return Slerp(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Quaternion q = r;
    // Scale applies first, then rotation, then translation, so each rotation column is multiplied
    // by one scale component. The quaternion is used as given and should have unit length.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 out;
    out.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    out.m[0][1] = (2 * (xy + wz)) * s.x;
    out.m[0][2] = (2 * (xz - wy)) * s.x;
    out.m[0][3] = 0;
    out.m[1][0] = (2 * (xy - wz)) * s.y;
    out.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    out.m[1][2] = (2 * (yz + wx)) * s.y;
    out.m[1][3] = 0;
    out.m[2][0] = (2 * (xz + wy)) * s.z;
    out.m[2][1] = (2 * (yz - wx)) * s.z;
    out.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    out.m[2][3] = 0;
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1;
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Left-handed view space (camera looks along +Z) into GL clip space.
    return FromGlm(glm::perspectiveLH_NO(fovYDegrees * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    return FromGlm(glm::orthoLH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::View(Vector3 position, Quaternion rotation) {
    // The inverse of the camera's own placement maps world to camera space: with the camera at (0,
    // 0, -10) and no rotation, the world origin lands at (0, 0, 10).
    return TRS(position, rotation, Vector3::one()).inverse();
}

Matrix4x4 Matrix4x4::inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }

// The right-hand matrix applies to a point first.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const { return FromGlm(ToGlm(*this) * ToGlm(o)); }

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
    float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
    float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    // A w of 0 has no finite point to divide to, so the undivided coordinates are returned.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // Leaves out the translation column, so directions turn and scale but don't shift.
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so the six-digit form is opaque: "#FF8000" gives bytes 255, 128, 0,
    // 255.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    // Written after every digit has passed, so a bad last digit can't leave a half-filled colour.
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

Bounds Bounds::FromMinMax(Vector3 mn, Vector3 mx) {
    Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}
void Bounds::SetMinMax(Vector3 mn, Vector3 mx) {
    // Expects mn <= mx on each axis; nothing reorders them, and swapped corners give negative
    // extents that make Contains reject every point.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}
bool Bounds::Contains(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
Vector3 Bounds::ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
float Bounds::SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Boxes that merely touch count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
void Bounds::Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
void Bounds::Encapsulate(const Bounds& b) {
    // Two opposite corners are enough to cover an axis-aligned box.
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
}
// Half goes to each side: Expand(2) moves every face out by 1.
void Bounds::Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
void Bounds::Expand(Vector3 amount) { extents += amount * 0.5f; }

// Works for a > b as well: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
float Mathf::InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// floor rounds downwards, so negative input wraps up: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp absorbs rounding at the ends, and length must not be zero.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds the second half of the doubled period back: for length 3, t = 4 gives 3 - |4 - 3| = 2.
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly half a turn stays
    // +180.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    // Returns target as given when it is within reach, so 350 towards 10 with a step of 30 yields
    // 10, not 370. A step of 5 yields 355.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // With current 0, target 100, smoothTime 0.5 and maxSpeed 10, change is clamped from -100 to
    // -5, so the spring aims at 5 for this step.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                             float maxSpeed) {
    // Picks the turn of target nearest to current, so 350 towards 10 aims at 370 and the result
    // may leave [0, 360).
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

int Mathf::RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, so 1000000 and 1000000.5 match. The tiny
    // fixed floor is needed for two zeros, since 0 < 0 would be false.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

}  // namespace engine
