// engine/core/Math.h — the value types of the game world.
//
// Conventions the whole engine and game share: left-handed coordinates, Y up, +Z forward, +X right;
// lengths in world units, angles in degrees, times in seconds. Euler angles apply Z, then X, then Y
// (yaw last, about world Y), so Euler(0, a, 0) * (0, 0, 1) == (sin a, 0, cos a); angles read back lie
// in [0, 360). Vector equality is "squared distance below 1e-10"; quaternion equality is "dot close to 1".
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// A plain value with no hidden state; a default-constructed one is the zero vector.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // The tolerance is a fixed distance of 1e-5 whatever the size of the vectors. It isn't
    // transitive: a may equal b and b equal c while a differs from c, so it doesn't suit hashing
    // or exact lookups.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
};
// Lets the scalar stand on the left as well.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected and gets z = 0. The
    // way back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root, which is enough for comparing lengths against a squared limit.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const { return Normalize(*this); }
    // Index 0 is x and 1 is y; every other value, negative ones included, selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // No check for zero: callers such as Normalize test the length before dividing.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    explicit operator Vector2() const { return {x, y}; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign. Cross(up, forward) is (0, 1, 0) x
    // (0, 0, 1) = (1, 0, 0), which is right; LookRotation builds its axes on this.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component, unlike Dot, which sums the products into one number.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Normalize(Vector3 v);                 // zero when the length is below 1e-5
    static float Angle(Vector3 from, Vector3 to);        // unsigned, degrees in [0, 180]
    // Degrees in [-180, 180]; the size comes from Angle, and axis decides just the sign, so its
    // length doesn't matter.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped to [0, 1]
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // Lands exactly on target once it is within maxDistanceDelta, so repeated calls settle instead
    // of jittering around it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // Removes the part of v along planeNormal, which needn't be a unit vector.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // Works per component, so the result may mix a and b and equal neither: Min of (1, 5, 0) and
    // (2, 3, 0) is (1, 3, 0).
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);
    // Critically damped spring towards target; velocity is the caller's state.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                              float maxSpeed = std::numeric_limits<float>::infinity());
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    // Sums all four squared differences, so w weighs as much as the other components.
    bool operator==(const Vector4& o) const {
        float dx = x - o.x, dy = y - o.y, dz = z - o.z, dw = w - o.w;
        return dx * dx + dy * dy + dz * dz + dw * dw < 1e-10f;
    }
};

// A rotation, expected to have unit length: Inverse, the vector product and Matrix4x4::TRS use the
// components without normalizing them first. A quaternion and its negation describe the same
// rotation.
struct Quaternion {
    // w starts at 1, so a default-constructed value is the identity and not an all-zero
    // quaternion.
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float x, float y, float z);  // degrees, applied Z, X, then Y
    // Takes the same triple that eulerAngles returns, so the two can be chained to rebuild a
    // rotation.
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a zero forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest turn that takes the direction of from to that of to; lengths are ignored, and a
    // near-zero vector gives the identity.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped to [0, 1]
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);   // normalized, t clamped
    // Stops at to when the remaining angle is no more than maxDegreesDelta.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // This is the conjugate, which equals the inverse for unit length.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Angle(Quaternion a, Quaternion b);  // degrees
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion Normalize(Quaternion q);

    Vector3 eulerAngles() const;  // each in [0, 360)
    Quaternion normalized() const { return Normalize(*this); }

    // In a * b the rotation b acts first and then a, which is why Euler multiplies qy * qx * qz to
    // apply Z first. The product isn't renormalized, so a long chain slowly drifts from unit
    // length unless normalized() is called.
    constexpr Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // Compares the sign too, so q and -q differ here although Angle between them is 0. Assumes
    // both sides have unit length.
    bool operator==(Quaternion o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
};

// Column-major 4x4 matrix; m[column][row]. Transforms column vectors: p' = M * p.
struct Matrix4x4 {
    // Each inner brace is a column, not a row, so in an affine matrix the translation sits in
    // m[3][0] to m[3][2]. The default is the identity.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    // View matrix of a camera at `position` with `rotation` (looks along its +Z).
    static Matrix4x4 View(Vector3 position, Quaternion rotation);
    Matrix4x4 inverse() const;
    // a * b applies b first, so a projection goes to the left of a view matrix.
    Matrix4x4 operator*(const Matrix4x4& o) const;
    // Needed for projection matrices, whose fourth output isn't 1; for an affine matrix it gives
    // the same result as MultiplyPoint3x4.
    Vector3 MultiplyPoint(Vector3 p) const;    // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const; // affine
    Vector3 MultiplyVector(Vector3 v) const;
    // For a matrix from TRS, columns 0 to 2 are the rotated axes times their scale and column 3 is
    // the position.
    Vector3 GetColumn3(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
    // Points at 16 floats in column order, inside the matrix itself, so it must not outlive the
    // matrix.
    const float* data() const { return &m[0][0]; }
};

// Channels are plain floats with 1 as full intensity. The arithmetic doesn't clamp, so sums and
// products can leave [0, 1].
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    // Alpha defaults to 1, so three numbers make an opaque colour.
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color Lerp(Color a, Color b, float t);
    // "#RRGGBB" or "#RRGGBBAA"; returns false (and leaves out untouched) on anything else.
    static bool FromHex(const char* text, Color& out);

    // Scales alpha along with the colour, so white() * 0.5f is also half transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Each channel has its own tolerance, where the vector types compare one combined distance.
    bool operator==(const Color& o) const {
        return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
               std::fabs(a - o.a) < 1e-5f;
    }
};

// Axis-aligned box given by centre and extents (half size).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    // A default box is a single point at the origin. Encapsulate then keeps the origin inside, so
    // a box meant to fit a set of points should start from the first of them.
    constexpr Bounds() = default;
    // Takes the full size and stores half: a size of (2, 2, 2) gives extents of 1 on each axis.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(Vector3 mn, Vector3 mx);

    Vector3 size() const { return extents * 2.0f; }
    // Corners are worked out from center and extents at each call, so moving center shifts the
    // whole box.
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx);
    bool Contains(Vector3 p) const;
    Vector3 ClosestPoint(Vector3 p) const;  // p itself when inside
    // Zero for a point inside, since ClosestPoint then returns the point itself.
    float SqrDistance(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& b);
    void Expand(float amount);  // grows the size (not the extents) by amount on each axis
    void Expand(Vector3 amount);
    bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // The low edges are inside and the high edges outside, so a point on the border of two
    // adjacent rects belongs to one of them. A rect with zero width or height contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Exact float comparison, without the tolerance the vector, colour and box types use.
    bool operator==(const Rect& o) const = default;
};

// Set of physics layers as bits (bit i = layer i).
struct LayerMask {
    int32_t value = 0;
    // The range test comes first because shifting by a negative count or by 32 or more is
    // undefined. A value of 5 contains layers 0 and 2, and -1 contains all 32.
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }
    bool operator==(const LayerMask&) const = default;
};

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    // The pair of factors every angle conversion here goes through; the standard trigonometric
    // functions work in radians.
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float, so a test such as x < Epsilon is true for zero and negative x
    // but for no positive value. It is far too small to serve as a rounding tolerance.
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
    static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    // Clamps t, so the result stays between a and b; LerpUnclamped runs past them, giving 15 for
    // (0, 10, 1.5).
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v);
    // Goes the short way round the circle, where Lerp from 350 to 10 would sweep back through 180.
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float Repeat(float t, float length);    // t - floor(t / length) * length, within [0, length]
    // Rises from 0 to length and falls back to 0, repeating every 2 * length.
    static float PingPong(float t, float length);
    static float DeltaAngle(float current, float target);  // shortest signed difference, in [-180, 180]
    // Critically damped spring; the 0.48 / 0.235 polynomial of the classic game-programming formula.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                 float maxSpeed = Infinity);
    static float SmoothStep(float from, float to, float t);
    static int RoundToInt(float v);  // ties to even
    // Rounds downwards before the cast, which alone would cut towards zero: -1.5 gives -2 here and
    // -1 with a bare cast. The value must fit in an int.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    // Zero counts as positive, so the result is never 0.
    static float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
    static bool Approximately(float a, float b);
};

}  // namespace engine
