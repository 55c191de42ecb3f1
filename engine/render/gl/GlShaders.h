// engine/render/gl/GlShaders.h — GLSL ES 3.00 sources of the GL backend (internal).
#pragma once

namespace engine::gl {

// Lit meshes, instanced: the model matrix arrives per instance in attributes 4..7.
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvTransform;  // xy scale, zw offset
uniform vec3 uLightDir;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse transpose of a rotation-scale matrix: each column divided by its squared length
    // (exact without shear, and far cheaper per vertex than inverse()).
    mat3 normalMatrix = mat3(model);
    normalMatrix[0] /= max(dot(normalMatrix[0], normalMatrix[0]), 1e-12);
    normalMatrix[1] /= max(dot(normalMatrix[1], normalMatrix[1]), 1e-12);
    normalMatrix[2] /= max(dot(normalMatrix[2], normalMatrix[2]), 1e-12);
    vec3 n = normalize(normalMatrix * aNormal);
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    // Normal offset against shadow acne: push the lookup point off the surface a little.
    float slope = 1.0 - abs(dot(n, uLightDir));
    vShadow = uLightViewProj * vec4(world.xyz + n * (0.02 + 0.05 * slope), 1.0);
    gl_Position = uViewProj * world;
}
)";

// An unlit surface returns before lighting and fog, so it keeps its full colour at any distance.
// Otherwise the wrapped diffuse leaves 0.3/1.3, about 0.23, at a right angle to the light and
// reaches zero at a dot product of -0.3. uShadowStrength softens only the diffuse loss; highlights
// use the raw shadow value and vanish in full shadow. Points outside the shadow map count as lit,
// and shadows reach full weight 1/12 of the map in from its border. Squaring the fog keeps near
// objects clear: halfway between start and end it mixes in 25%. The 0.001 floor avoids dividing by
// zero when start equals end.
inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;      // the way light travels
uniform vec3 uLightColor;    // colour x intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec4 uSurface;       // glossiness, rim, unlit, receives shadows
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform vec2 uFog;           // start, end
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

float Shadow() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four bilinear comparisons half a texel apart: a smooth 3x3 tent for the price of four taps.
    float z = p.z - 0.0015;
    float h = 0.5 * uShadowTexel;
    float lit = 0.25 * (texture(uShadowMap, vec3(p.x - h, p.y - h, z)) + texture(uShadowMap, vec3(p.x + h, p.y - h, z)) +
                        texture(uShadowMap, vec3(p.x - h, p.y + h, z)) + texture(uShadowMap, vec3(p.x + h, p.y + h, z)));
    // Fade out towards the edge of the shadowed area instead of a hard border.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
}

void main() {
    vec4 base = uColor * texture(uTexture, vUv) * vColor;
    if (uSurface.z > 0.5) {
        fragColor = vec4(base.rgb + uEmission, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDir;
    vec3 toEye = normalize(uCameraPos - vWorld);
    // Wrapped diffuse keeps the shaded side soft rather than black.
    float diffuse = clamp((dot(n, toLight) + 0.3) / 1.3, 0.0, 1.0);
    float shadow = uSurface.w > 0.5 ? Shadow() : 1.0;
    float lit = mix(1.0, shadow, uShadowStrength);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient + uLightColor * diffuse * lit);
    float gloss = uSurface.x;
    vec3 h = normalize(toLight + toEye);
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * shadow;
    color += uLightColor * specular;
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * uSurface.y;
    color += rim * mix(uAmbientSky, vec3(1.0), 0.5) * 0.8;
    color += uEmission;
    float fog = clamp((length(uCameraPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog);
    fragColor = vec4(color, base.a);
}
)";

// Positions and instance matrices sit at the same attribute locations as in kLitVertex, so the
// same vertex layout can feed both programs; normals, UVs and colours are not needed for depth.
// The four vec4s are matrix columns, with the translation in aModel3. uLightViewProj must match
// the one given to the lit pass, or its lookups land on the wrong texels. The normal offset
// belongs to the lookup alone, so casters are drawn at their true position.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The body is empty because the rasteriser writes depth from gl_Position by itself, yet GLSL ES
// programs still need a fragment stage to link. Nothing here samples a texture or discards, so a
// caster's shadow follows its triangles, even where its texture is transparent.
inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Sky gradient on a full-screen triangle at the far plane.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's point on the far plane is taken back to world space, and the divide by w must come
// before the camera position is subtracted to get a view direction. uInvViewProj and uCameraPos
// must therefore describe the same camera. Both gradients start from uHorizon at t = 0, so no seam
// shows there. Branching on the sign also keeps pow away from a negative base. At t = 0.5 the
// colour is about 68% of the way to uTop; below the horizon uGround is reached at t = -0.35,
// roughly 20 degrees down. uSunDir must have unit length, since the power of 600 would magnify any
// error.
inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;   // towards the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float t = dir.y;
    vec3 color = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.55)) : mix(uHorizon, uGround, smoothstep(0.0, 0.35, -t));
    float sun = max(dot(dir, uSunDir), 0.0);
    color += uSunColor * (pow(sun, 600.0) * 1.2 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(color, 1.0);
}
)";

// Billboard particles: a unit quad expanded in view space per instance.
inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;      // -0.5..0.5
layout(location = 1) in vec4 aCenterSize;  // world centre, size
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRotation;   // radians
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    float c = cos(aRotation), s = sin(aRotation);
    vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c) * aCenterSize.w;
    vec3 world = aCenterSize.xyz + uCameraRight * r.x + uCameraUp * r.y;
    vUv = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Particles take no light, shadow or fog, so their colour does not change with distance. Colour is
// not multiplied by alpha here, which the blend mode has to allow for. The vertex stage derives
// vUv from the unrotated corner, so the image turns with its quad.
inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// UI quads and text: in screen pixels (uMatrix maps pixels to clip space) or in a world-space
// canvas's units (uMatrix = view-projection × the canvas's placement).
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // pixels (origin bottom-left) or canvas units
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;     // pixels from the rect centre (before rotation)
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec4 aParams;    // corner radius, mode (0 image, 1 text), radial fill, radial origin
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// Text returns early, using the atlas's red channel as coverage, so corners and radial fill affect
// images only. The radius is capped at the shorter half side: a half size of 50 by 20 with radius
// 100 gives r = 20, a pill shape. d is the signed distance to the rounded outline, negative
// inside, and alpha ramps over one local unit, being 0.5 on the edge itself. A negative radial
// fill turns that step off. With vParams.w = 6 the fill starts at the top and runs clockwise; the
// point (1, 0) gives a quarter turn, so a fill of 0.25 ends there.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in vec4 vParams;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
out vec4 fragColor;
const float TAU = 6.28318530718;
void main() {
    if (vParams.y > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
        return;
    }
    vec4 color = texture(uTexture, vUv) * vColor;
    float r = min(vParams.x, min(vHalfSize.x, vHalfSize.y));
    if (r > 0.0) {
        vec2 q = abs(vLocal) - (vHalfSize - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (vParams.z >= 0.0) {
        // Radial fill: origin 0 bottom, 1 right, 2 top, 3 left; +4 when clockwise.
        float origin = mod(vParams.w, 4.0);
        bool clockwise = vParams.w >= 4.0;
        vec2 start = origin < 0.5 ? vec2(0.0, -1.0) : origin < 1.5 ? vec2(1.0, 0.0) : origin < 2.5 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
        vec2 p = vLocal;
        float cross2 = clockwise ? (p.x * start.y - p.y * start.x) : (start.x * p.y - start.y * p.x);
        float a = atan(cross2, dot(start, p));
        if (a < 0.0) a += TAU;
        if (a / TAU > vParams.z) discard;
    }
    fragColor = color;
}
)";

}  // namespace engine::gl
