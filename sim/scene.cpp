// The screen of a recorded frame as drawing primitives (see scene.h). Screen coordinates in
// the recording are the game's normalised ones; world points go through the camera of the
// frame's sample.
//
// Index
//   Text and numbers
//   Primitives
//   World in perspective
//   Top-down inset
//   The scene

#include "sim/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/simhost.h"

namespace sim {

// ---- Text and numbers --------------------------------------------------------------------------

std::string Num(float v) {
    char b[32];
    if (!std::isfinite(v)) v = 0;
    snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string XmlText(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '&':
            o += "&amp;";
            break;
        case '"':
            o += "&quot;";
            break;
        default:
            o += (unsigned char)c < 32 ? ' ' : c;
        }
    }
    return o;
}

namespace {

const uint32_t kCylinderMarker = 0x94FDAE17; // the game's flat cylinder marker type

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

std::string Rgb(const Colour& c) {
    char b[32];
    snprintf(b, sizeof b, "rgb(%d,%d,%d)", Clamp255(c.r), Clamp255(c.g), Clamp255(c.b));
    return b;
}

std::string Alpha(int a) {
    char b[16];
    snprintf(b, sizeof b, "%.3f", Clamp255(a) / 255.0);
    return b;
}

// ---- Primitives --------------------------------------------------------------------------------

typedef std::vector<std::pair<std::string, std::string>> Style;

struct Out {
    std::vector<Prim>& prims;

    void Rect(float x, float y, float w, float h, float rx, Style st) {
        prims.push_back({Prim::Rect, {x, y, w, h, rx}, std::move(st), {}});
    }
    void Circle(float x, float y, float r, Style st) {
        prims.push_back({Prim::Circle, {x, y, r}, std::move(st), {}});
    }
    void Line(float x0, float y0, float x1, float y1, Style st) {
        prims.push_back({Prim::Path, {x0, y0, x1, y1}, std::move(st), {}});
    }
    void Text(float x, float y, const std::string& t, Style st) {
        prims.push_back({Prim::Text, {x, y}, std::move(st), t});
    }
};

Style Stroke(const char* colour, const char* width, const char* opacity) {
    return {{"stroke", colour}, {"stroke-width", width}, {"stroke-opacity", opacity}, {"fill", "none"}};
}

Style Fill(const std::string& colour, const std::string& opacity = "1") {
    if (opacity == "1") return {{"fill", colour}};
    return {{"fill", colour}, {"fill-opacity", opacity}};
}

Style Mono(const char* size, const char* colour, bool middle = false) {
    Style s{{"font-family", "monospace"}, {"font-size", size}, {"fill", colour}};
    if (middle) s.push_back({"text-anchor", "middle"});
    return s;
}

// ---- World in perspective ------------------------------------------------------------------------

struct Eye {
    Camera cam;
    bool Front(V3 p, float* x, float* y) const { return ProjectFrom(cam, p, x, y); }
    bool OnScreen(V3 p, float* x, float* y) const {
        return Front(p, x, y) && *x >= 0 && *x <= 1 && *y >= 0 && *y <= 1;
    }
    // Screen pixels per world metre at p (for markers and lights).
    float PixelsPerMetre(V3 p) const {
        const V3& c = cam.pos;
        float d =
            std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
        if (d < 0.5f) d = 0.5f;
        return kSceneH / (2.0f * std::tan(25.0f * 0.017453292f) * d);
    }
};

// A world segment on screen, cut where it passes behind the camera. The picture of a straight
// segment is straight, so each visible run is drawn from its first point to its last.
void Segment(Out& o, const Eye& eye, V3 a, V3 b, const char* colour, const char* width, const char* opacity) {
    const int steps = 16;
    float rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    bool open = false;
    for (int i = 0; i <= steps + 1; ++i) {
        float k = (float)i / steps, sx = 0, sy = 0;
        V3 p{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
        bool in = i <= steps && eye.Front(p, &sx, &sy) && std::fabs(sx) <= 20 && std::fabs(sy) <= 20;
        if (in) {
            if (!open) rx0 = sx * kSceneW, ry0 = sy * kSceneH;
            rx1 = sx * kSceneW, ry1 = sy * kSceneH;
            open = true;
        } else if (open) {
            o.Line(rx0, ry0, rx1, ry1, Stroke(colour, width, opacity));
            open = false;
        }
    }
}

// The ground as a 10 m grid around the player.
void Ground(Out& o, const Eye& eye, const WorldSample& s, const World& w) {
    const V3& p = s.entities[0].pos;
    float cx = std::floor(p.x / 10) * 10, cy = std::floor(p.y / 10) * 10;
    for (int i = -12; i <= 12; ++i) {
        Segment(o, eye, {cx + i * 10.0f, cy - 120, w.groundZ}, {cx + i * 10.0f, cy + 120, w.groundZ},
                "#8a7a5a", "1", "0.6");
        Segment(o, eye, {cx - 120, cy + i * 10.0f, w.groundZ}, {cx + 120, cy + i * 10.0f, w.groundZ},
                "#8a7a5a", "1", "0.6");
    }
}

float CamDist(const Eye& eye, V3 p) {
    return Len(Sub(p, eye.cam.pos));
}

// A box as a solid block: its faces filled far to near, so that it hides what stands behind
// it. When a face has a corner behind the camera the faces are left out and the edges drawn
// as lines instead.
void Block(Out& o, const Eye& eye, const Box& b) {
    V3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<std::pair<float, int>> order; // (-distance of the face's middle, face)
    std::vector<std::vector<float>> outline(6);
    bool whole = true;
    for (int f = 0; f < 6; ++f) {
        V3 m{0, 0, 0};
        for (int k : kFaces[f]) {
            m = Add(m, Scale(c[k], 0.25f));
            float sx, sy;
            if (eye.Front(c[k], &sx, &sy) && std::fabs(sx) <= 20 && std::fabs(sy) <= 20) {
                outline[f].push_back(sx * kSceneW);
                outline[f].push_back(sy * kSceneH);
            } else {
                whole = false;
            }
        }
        order.push_back({-CamDist(eye, m), f});
    }
    if (!whole) {
        for (int i = 0; i < 8; ++i)
            for (int j = i + 1; j < 8; ++j)
                if (__builtin_popcount((unsigned)(i ^ j)) == 1)
                    Segment(o, eye, c[i], c[j], "#99a", "2", "0.9");
        return;
    }
    std::sort(order.begin(), order.end());
    for (const auto& of : order) {
        std::vector<float> v = outline[(size_t)of.second];
        v.push_back(v[0]); // closed
        v.push_back(v[1]);
        o.prims.push_back({Prim::Path,
                           std::move(v),
                           {{"fill", of.second == 1 ? "#7a7f8c" : "#5d6270"},
                            {"stroke", "#99a"},
                            {"stroke-width", "1.5"},
                            {"stroke-linejoin", "round"}},
                           {}});
    }
}

// A ped's body from its feet: upright on its feet (and while held); flat on the ground when it
// lies limp or dead; along its flight when it flies limp or fast. 1.8 m long.
V3 BodyAxis(const WorldSample& s, const World& w, size_t i) {
    const EntitySample& e = s.entities[i];
    float speed = std::sqrt(e.vel.x * e.vel.x + e.vel.y * e.vel.y + e.vel.z * e.vel.z);
    float above = e.pos.z - w.GroundAt(e.pos.x, e.pos.y, e.pos.z);
    bool loose = e.attachedTo == 0 && i != 0;
    if (loose && (e.ragdoll || speed > 6.0f) && above >= 0.3f && speed > 0.5f)
        return {e.vel.x / speed * 1.8f, e.vel.y / speed * 1.8f, e.vel.z / speed * 1.8f};
    if (loose && (e.ragdoll || e.dead)) {
        float h = e.heading * 0.017453292f;
        return {-std::sin(h) * 1.8f, std::cos(h) * 1.8f, 0.0f};
    }
    return {0, 0, 1.8f};
}

// A person or wagon where it is; a fast body trails a streak along its way (0.15 s of it, at
// most 2.5 m); a body held by another is outlined in white. A pinned (frozen) ped is ice blue,
// a dead one grey.
void Figure(Out& o, const Eye& eye, const WorldSample& s, const World& w, size_t i) {
    const EntitySample& e = s.entities[i];
    if (!e.exists) return;
    bool wagon = e.kind == kVehicle;
    const char* colour = i == 0 ? "#e33" : wagon ? "#c96" : e.dead ? "#777" : e.pinned ? "#9df" : "#fc4";
    const char* opacity = i == 0 ? "0.6" : "0.85";
    float speed = std::sqrt(e.vel.x * e.vel.x + e.vel.y * e.vel.y + e.vel.z * e.vel.z);
    if (i != 0 && e.attachedTo == 0 && speed > 6.0f) {
        float back = std::min(0.15f, 2.5f / speed);
        Segment(o, eye, {e.pos.x, e.pos.y, e.pos.z + 0.9f},
                {e.pos.x - e.vel.x * back, e.pos.y - e.vel.y * back, e.pos.z + 0.9f - e.vel.z * back}, "#fff",
                "3", "0.35");
    }
    if (wagon) {
        float fx, fy, hx, hy;
        if (!eye.Front(e.pos, &fx, &fy) || !eye.Front({e.pos.x, e.pos.y, e.pos.z + 2.2f}, &hx, &hy)) return;
        float h = (fy - hy) * kSceneH;
        if (!(h > 1) || h > 2 * kSceneH) return;
        float wd = h * 1.4f;
        o.Rect(hx * kSceneW - wd / 2, hy * kSceneH, wd, h, 2, Fill(colour, opacity));
        return;
    }
    // A capsule 0.4 m thick whose round ends reach the feet and the head.
    V3 ax = BodyAxis(s, w, i);
    V3 a{e.pos.x + ax.x / 9, e.pos.y + ax.y / 9, e.pos.z + ax.z / 9 + (ax.z == 0 ? 0.2f : 0)};
    V3 b{e.pos.x + ax.x * 8 / 9, e.pos.y + ax.y * 8 / 9, e.pos.z + ax.z * 8 / 9 + (ax.z == 0 ? 0.2f : 0)};
    float ax1, ay1, bx1, by1;
    if (!eye.Front(a, &ax1, &ay1) || !eye.Front(b, &bx1, &by1)) return;
    float thick = 0.4f * eye.PixelsPerMetre({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
    if (!(thick > 0.5f) || thick > kSceneH || std::fabs(ax1) > 5 || std::fabs(bx1) > 5) return;
    if (e.attachedTo != 0)
        o.Line(ax1 * kSceneW, ay1 * kSceneH, bx1 * kSceneW, by1 * kSceneH,
               {{"stroke", "#fff"},
                {"stroke-width", Num(thick + 6)},
                {"stroke-opacity", "0.9"},
                {"stroke-linecap", "round"},
                {"fill", "none"}});
    o.Line(ax1 * kSceneW, ay1 * kSceneH, bx1 * kSceneW, by1 * kSceneH,
           {{"stroke", colour},
            {"stroke-width", Num(thick)},
            {"stroke-opacity", opacity},
            {"stroke-linecap", "round"},
            {"fill", "none"}});
}

// Buildings and figures far to near, so that a building hides the people behind it. A box
// counts from its point nearest the camera, so that a figure before a long wall is drawn
// after it.
void Scene(Out& o, const Eye& eye, const WorldSample& s, const World& w) {
    std::vector<std::pair<float, int>> items; // (-distance, box index, or -1 - entity index)
    const V3& cam = eye.cam.pos;
    for (size_t i = 0; i < w.boxes.size(); ++i) {
        const Box& b = w.boxes[i];
        V3 n{std::clamp(cam.x, b.min.x, b.max.x), std::clamp(cam.y, b.min.y, b.max.y),
             std::clamp(cam.z, b.min.z, b.max.z)};
        items.push_back({-CamDist(eye, n), (int)i});
    }
    for (size_t i = 0; i < s.entities.size(); ++i)
        items.push_back({-CamDist(eye, s.entities[i].pos), -1 - (int)i});
    std::stable_sort(
        items.begin(), items.end(),
        [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    for (const auto& it : items) {
        if (it.second >= 0)
            Block(o, eye, w.boxes[(size_t)it.second]);
        else
            Figure(o, eye, s, w, (size_t)(-1 - it.second));
    }
}

// A cylinder marker lies flat: its top edge as the camera sees it, a ring on the ground in its
// colour, filled faintly when it is wholly in front; the parts in front when the camera stands
// inside it.
void Ring(Out& o, const Eye& eye, const MarkerItem& m) {
    const int steps = 64;
    float r = 0.5f * m.size.x;
    if (!(r > 0) || r > 1e4f) return;
    std::vector<std::vector<float>> runs(1);
    bool whole = true;
    for (int i = 0; i <= steps; ++i) {
        float a = 6.2831853f * (float)i / steps, sx = 0, sy = 0;
        if (!eye.Front({m.pos.x + r * std::cos(a), m.pos.y + r * std::sin(a), m.pos.z + 0.5f * m.size.z}, &sx,
                       &sy) ||
            std::fabs(sx) > 20 || std::fabs(sy) > 20) {
            whole = false;
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        runs.back().push_back(sx * kSceneW);
        runs.back().push_back(sy * kSceneH);
    }
    Style line{{"stroke", Rgb(m.c)}, {"stroke-width", "3"}, {"stroke-opacity", Alpha(m.c.a)}};
    for (std::vector<float>& run : runs) {
        if (run.size() < 4) continue;
        Style st = line;
        st.push_back({"fill", whole ? Rgb(m.c) : "none"});
        if (whole) st.push_back({"fill-opacity", Alpha(m.c.a / 3)});
        o.prims.push_back({Prim::Path, std::move(run), std::move(st), {}});
    }
}

// ---- Top-down inset ------------------------------------------------------------------------------

// 220 x 220 px at the bottom right, 2 px per metre around the player; what lies outside is
// left out.
void Inset(Out& o, const WorldSample& s, const World& w) {
    const float x0 = kSceneW - 235, y0 = kSceneH - 235, side = 220, k = 2.0f;
    const V3& p = s.entities[0].pos;
    auto X = [&](float wx) { return x0 + side / 2 + (wx - p.x) * k; };
    auto Y = [&](float wy) { return y0 + side / 2 - (wy - p.y) * k; };
    auto Inside = [&](float x, float y, float m) {
        return x >= x0 + m && x <= x0 + side - m && y >= y0 + m && y <= y0 + side - m;
    };
    o.Rect(x0, y0, side, side, 0, {{"fill", "#1d2b1d"}, {"stroke", "#8a8"}, {"stroke-width", "1"}});
    for (const Box& b : w.boxes) {
        float l = std::max(X(b.min.x), x0), r = std::min(X(b.max.x), x0 + side);
        float t = std::max(Y(b.max.y), y0), d = std::min(Y(b.min.y), y0 + side);
        if (r > l && d > t) o.Rect(l, t, r - l, d - t, 0, Fill("#556"));
    }
    for (size_t i = 1; i < s.entities.size(); ++i) {
        const EntitySample& e = s.entities[i];
        float ex = X(e.pos.x), ey = Y(e.pos.y);
        if (!e.exists || !Inside(ex, ey, 4)) continue;
        if (e.kind == kVehicle)
            o.Rect(ex - 4, ey - 3, 8, 6, 0, Fill("#c96"));
        else
            o.Circle(ex, ey, 3, Fill(e.dead ? "#666" : e.pinned ? "#9df" : "#fc4"));
    }
    const V3& f = s.camFwd;
    float hl = std::sqrt(f.x * f.x + f.y * f.y);
    float fx = hl > 1e-4f ? f.x / hl : 0, fy = hl > 1e-4f ? f.y / hl : 1;
    o.Line(X(p.x), Y(p.y), X(p.x) + fx * 30, Y(p.y) - fy * 30, Stroke("#7cf", "2", "1"));
    o.Circle(X(p.x), Y(p.y), 5, Fill("#e33"));
    o.Text(x0 + 4, y0 + 14, "top-down, 2 px/m, z " + Num(p.z) + " m", Mono("11", "#cdc"));
}

} // namespace

// ---- The scene ---------------------------------------------------------------------------------

std::vector<Prim> BuildScene(const FrameRec& f, const WorldSample& s, const World& w) {
    std::vector<Prim> prims;
    Out o{prims};
    Eye eye{CameraOf(w, &s)};
    bool world = s.taken && !s.entities.empty();

    // Sky and ground split at the horizon the camera sees: a point far away level with the
    // camera, above the picture when the camera looks down steeply, below it when it looks up.
    float hx = 0, hy = 0;
    const V3 &cam = s.camPos, &fwd = s.camFwd;
    float hl = std::sqrt(fwd.x * fwd.x + fwd.y * fwd.y);
    float horizon = !world ? 0.5f : fwd.z < 0 ? 0.0f : 1.0f;
    if (world && hl > 1e-4f &&
        eye.Front({cam.x + fwd.x / hl * 1e5f, cam.y + fwd.y / hl * 1e5f, cam.z}, &hx, &hy))
        horizon = hy;
    if (!std::isfinite(horizon)) horizon = 0.5f;
    horizon = horizon < 0 ? 0 : (horizon > 1 ? 1 : horizon);
    o.Rect(0, 0, kSceneW, kSceneH, 0, Fill("#2a3b52"));
    o.Rect(0, horizon * kSceneH, kSceneW, (1 - horizon) * kSceneH, 0, Fill("#4a4032"));
    if (world) {
        Ground(o, eye, s, w);
        Scene(o, eye, s, w);
    }

    // Lights: a soft disc in their colour over half their reach, as strong as the light.
    for (const LightItem& l : f.lights) {
        float sx, sy;
        if (!eye.OnScreen(l.pos, &sx, &sy)) continue;
        float r = std::max(4.0f, 0.5f * l.reach * eye.PixelsPerMetre(l.pos));
        float strength = std::isfinite(l.strength) ? std::clamp(l.strength, 0.0f, 4.0f) : 0.0f;
        o.Circle(sx * kSceneW, sy * kSceneH, std::min(r, 300.0f), Fill(Rgb(l.c), Num(0.1f * strength)));
    }
    // Explosions: a fireball of 3 m times the scale (at least a few pixels).
    for (const ExplosionItem& x : f.explosions) {
        float sx, sy;
        if (!eye.OnScreen(x.pos, &sx, &sy)) continue;
        float r = std::max(6.0f, 3.0f * x.scale * eye.PixelsPerMetre(x.pos));
        o.Circle(
            sx * kSceneW, sy * kSceneH, std::min(r, 300.0f),
            {{"fill", "#ffb040"}, {"fill-opacity", "0.45"}, {"stroke", "#ff6020"}, {"stroke-width", "2"}});
    }
    for (const MarkerItem& m : f.markers) {
        if (m.type == kCylinderMarker) {
            Ring(o, eye, m);
            continue;
        }
        float sx, sy;
        if (!eye.OnScreen(m.pos, &sx, &sy)) continue;
        float r = std::max(2.0f, 0.5f * std::max(m.size.x, m.size.y) * eye.PixelsPerMetre(m.pos));
        o.Circle(sx * kSceneW, sy * kSceneH, std::min(r, 400.0f), Fill(Rgb(m.c), Alpha(m.c.a)));
    }
    for (const FxItem& e : f.effects) {
        float sx, sy;
        if (!eye.OnScreen(e.pos, &sx, &sy)) continue;
        float r = std::max(6.0f, std::fabs(e.scale) * eye.PixelsPerMetre(e.pos));
        o.Circle(sx * kSceneW, sy * kSceneH, std::min(r, 400.0f),
                 {{"fill", "none"}, {"stroke", "#f93"}, {"stroke-width", "2"}, {"stroke-dasharray", "5 3"}});
        o.Text(sx * kSceneW, sy * kSceneH, e.name, Mono("9", "#f93", true));
    }
    for (const RectItem& r : f.rects)
        o.Rect((r.x - r.w / 2) * kSceneW, (r.y - r.h / 2) * kSceneH, r.w * kSceneW, r.h * kSceneH, 0,
               Fill(Rgb(r.c), Alpha(r.c.a)));
    // A sprite shows only from a loaded dictionary: its frame and an oval inside it, turned by
    // its rotation, and its name below.
    for (const SpriteItem& sp : f.sprites) {
        if (!sp.loaded) continue;
        float cx = sp.x * kSceneW, cy = sp.y * kSceneH, w2 = sp.w * kSceneW / 2, h2 = sp.h * kSceneH / 2;
        std::string turn = "rotate(" + Num(sp.rot) + " " + Num(cx) + " " + Num(cy) + ")";
        o.Rect(cx - w2, cy - h2, 2 * w2, 2 * h2, 0,
               {{"fill", "none"},
                {"stroke", Rgb(sp.c)},
                {"stroke-opacity", Alpha(sp.c.a)},
                {"stroke-dasharray", "4 3"},
                {"transform", turn}});
        std::vector<float> oval;
        for (int i = 0; i <= 24; ++i) {
            float a = (float)i * 6.2831853f / 24;
            oval.push_back(cx + 0.8f * w2 * std::cos(a));
            oval.push_back(cy + 0.8f * h2 * std::sin(a));
        }
        o.prims.push_back({Prim::Path,
                           std::move(oval),
                           {{"fill", "none"},
                            {"stroke", Rgb(sp.c)},
                            {"stroke-width", "2"},
                            {"stroke-opacity", Alpha(sp.c.a)},
                            {"transform", turn}},
                           {}});
        o.Text(cx, cy + h2 + 10, sp.name, Mono("9", "#fff", true));
    }
    for (const TextItem& t : f.texts) {
        float px = std::max(8.0f, t.scale * 60.0f);
        o.Text(t.x * kSceneW, t.y * kSceneH + px, t.text,
               {{"xml:space", "preserve"},
                {"font-family", "sans-serif"},
                {"font-weight", "bold"},
                {"font-size", Num(px)},
                {"fill", Rgb(t.c)},
                {"fill-opacity", Alpha(t.c.a)}});
    }
    if (world) Inset(o, s, w);
    return prims;
}

std::string SvgOf(const Prim& p) {
    static const char* const kTag[] = {"rect", "circle", "path", "text"};
    std::string o = std::string("<") + kTag[p.kind];
    auto Attr = [&](const char* name, const std::string& value) {
        o += std::string(" ") + name + "=\"" + XmlText(value) + "\"";
    };
    const std::vector<float>& v = p.v;
    switch (p.kind) {
    case Prim::Rect:
        Attr("x", Num(v[0]));
        Attr("y", Num(v[1]));
        Attr("width", Num(v[2]));
        Attr("height", Num(v[3]));
        if (v[4] != 0) Attr("rx", Num(v[4]));
        break;
    case Prim::Circle:
        Attr("cx", Num(v[0]));
        Attr("cy", Num(v[1]));
        Attr("r", Num(v[2]));
        break;
    case Prim::Path: {
        std::string d;
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            d += (i == 0 ? "M" : " L") + Num(v[i]) + " " + Num(v[i + 1]);
        Attr("d", d);
        break;
    }
    case Prim::Text:
        Attr("x", Num(v[0]));
        Attr("y", Num(v[1]));
        break;
    }
    for (const auto& a : p.style)
        Attr(a.first.c_str(), a.second);
    if (p.kind == Prim::Text) return o + ">" + XmlText(p.text) + "</" + kTag[p.kind] + ">\n";
    return o + "/>\n";
}

} // namespace sim
