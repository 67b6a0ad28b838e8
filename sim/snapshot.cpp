// SVG snapshots: texts in their colours and positions, rectangles, sprites, projected
// markers and lights, and a small top-down inset of the world (player, peds, wagons, camera
// direction). 1280 x 720 pixels; screen coordinates are the game's normalised ones.

#include "sim/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "sim/simhost.h"

namespace sim {

namespace {

const float kW = 1280, kH = 720;
const uint32_t kCylinderMarker = 0x94FDAE17; // the game's flat cylinder marker type

std::string Esc(const std::string& s) {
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

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

std::string Rgb(const Colour& c) {
    char b[32];
    snprintf(b, sizeof b, "rgb(%d,%d,%d)", Clamp255(c.r), Clamp255(c.g), Clamp255(c.b));
    return b;
}

std::string Num(float v) {
    char b[32];
    if (!std::isfinite(v)) v = 0;
    snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string Alpha(int a) {
    char b[16];
    snprintf(b, sizeof b, "%.3f", Clamp255(a) / 255.0);
    return b;
}

// Screen pixels per world metre at distance d (for markers and lights).
float PixelsPerMetre(const World& w, V3 p) {
    V3 c = w.CamPos();
    float d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
    if (d < 0.5f) d = 0.5f;
    return kH / (2.0f * std::tan(25.0f * 0.017453292f) * d);
}

// A world segment on screen, cut where it passes behind the camera.
void Segment(std::ostream& o, V3 a, V3 b, const char* colour, float width, float opacity) {
    const int steps = 16;
    std::string path;
    bool open = false;
    for (int i = 0; i <= steps; ++i) {
        float k = (float)i / steps;
        V3 p{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
        float sx, sy;
        if (!ProjectFront(p, &sx, &sy) || std::fabs(sx) > 20 || std::fabs(sy) > 20) {
            open = false;
            continue;
        }
        path += (open ? " L" : " M") + Num(sx * kW) + " " + Num(sy * kH);
        open = true;
    }
    if (!path.empty())
        o << "<path d=\"" << path << "\" stroke=\"" << colour << "\" stroke-width=\"" << width
          << "\" stroke-opacity=\"" << opacity << "\" fill=\"none\"/>\n";
}

// The ground as a 10 m grid around the player, in perspective.
void Ground(std::ostream& o, const World& w) {
    const V3& p = w.entities[0].pos;
    float cx = std::floor(p.x / 10) * 10, cy = std::floor(p.y / 10) * 10;
    for (int i = -12; i <= 12; ++i) {
        Segment(o, {cx + i * 10.0f, cy - 120, w.groundZ}, {cx + i * 10.0f, cy + 120, w.groundZ}, "#8a7a5a", 1,
                0.6f);
        Segment(o, {cx - 120, cy + i * 10.0f, w.groundZ}, {cx + 120, cy + i * 10.0f, w.groundZ}, "#8a7a5a", 1,
                0.6f);
    }
    for (const Box& b : w.boxes) {
        V3 c[4] = {{b.min.x, b.min.y, b.max.z},
                   {b.max.x, b.min.y, b.max.z},
                   {b.max.x, b.max.y, b.max.z},
                   {b.min.x, b.max.y, b.max.z}};
        for (int i = 0; i < 4; ++i) {
            Segment(o, c[i], c[(i + 1) % 4], "#99a", 2, 0.9f);
            Segment(o, c[i], {c[i].x, c[i].y, b.min.z}, "#99a", 2, 0.9f);
        }
    }
}

// A ped's body from its feet: upright on its feet (and while held); flat on the ground when it
// lies limp or dead; along its flight when it flies limp or fast. 1.8 m long.
V3 BodyAxis(const World& w, const Entity& e) {
    float speed = std::sqrt(e.vel.x * e.vel.x + e.vel.y * e.vel.y + e.vel.z * e.vel.z);
    float above = e.pos.z - w.GroundAt(e.pos.x, e.pos.y, e.pos.z);
    bool loose = e.attachedTo == 0 && &e != &w.entities[0];
    if (loose && (e.ragdoll || speed > 6.0f) && above >= 0.3f && speed > 0.5f)
        return {e.vel.x / speed * 1.8f, e.vel.y / speed * 1.8f, e.vel.z / speed * 1.8f};
    if (loose && (e.ragdoll || e.dead)) {
        float h = e.rot.z * 0.017453292f;
        return {-std::sin(h) * 1.8f, std::cos(h) * 1.8f, 0.0f};
    }
    return {0, 0, 1.8f};
}

// People and wagons where they are, far ones first so that near ones cover them; a fast body
// trails a streak along its way (0.15 s of it, at most 2.5 m); a body held by another is
// outlined in white.
void Figures(std::ostream& o, const World& w) {
    V3 cam = w.CamPos();
    auto dist = [&](const Entity& e) {
        return (e.pos.x - cam.x) * (e.pos.x - cam.x) + (e.pos.y - cam.y) * (e.pos.y - cam.y) +
               (e.pos.z - cam.z) * (e.pos.z - cam.z);
    };
    std::vector<size_t> order;
    for (size_t i = 0; i < w.entities.size(); ++i)
        if (w.entities[i].exists) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return dist(w.entities[a]) > dist(w.entities[b]); });
    for (size_t i : order) {
        const Entity& e = w.entities[i];
        bool wagon = e.kind == kVehicle;
        const char* colour = i == 0 ? "#e33" : wagon ? "#c96" : e.dead ? "#777" : "#fc4";
        const char* opacity = i == 0 ? "0.6" : "0.85";
        float speed = std::sqrt(e.vel.x * e.vel.x + e.vel.y * e.vel.y + e.vel.z * e.vel.z);
        if (i != 0 && e.attachedTo == 0 && speed > 6.0f) {
            float back = std::min(0.15f, 2.5f / speed);
            Segment(o, {e.pos.x, e.pos.y, e.pos.z + 0.9f},
                    {e.pos.x - e.vel.x * back, e.pos.y - e.vel.y * back, e.pos.z + 0.9f - e.vel.z * back},
                    "#fff", 3, 0.35f);
        }
        if (wagon) {
            float fx, fy, hx, hy;
            if (!ProjectFront(e.pos, &fx, &fy) || !ProjectFront({e.pos.x, e.pos.y, e.pos.z + 2.2f}, &hx, &hy))
                continue;
            float h = (fy - hy) * kH;
            if (!(h > 1) || h > 2 * kH) continue;
            float wd = h * 1.4f;
            o << "<rect x=\"" << Num(hx * kW - wd / 2) << "\" y=\"" << Num(hy * kH) << "\" width=\""
              << Num(wd) << "\" height=\"" << Num(h) << "\" rx=\"2\" fill=\"" << colour
              << "\" fill-opacity=\"" << opacity << "\"/>\n";
            continue;
        }
        // A capsule 0.4 m thick whose round ends reach the feet and the head.
        V3 ax = BodyAxis(w, e);
        V3 a{e.pos.x + ax.x / 9, e.pos.y + ax.y / 9, e.pos.z + ax.z / 9 + (ax.z == 0 ? 0.2f : 0)};
        V3 b{e.pos.x + ax.x * 8 / 9, e.pos.y + ax.y * 8 / 9, e.pos.z + ax.z * 8 / 9 + (ax.z == 0 ? 0.2f : 0)};
        float ax1, ay1, bx1, by1;
        if (!ProjectFront(a, &ax1, &ay1) || !ProjectFront(b, &bx1, &by1)) continue;
        float thick = 0.4f * PixelsPerMetre(w, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
        if (!(thick > 0.5f) || thick > kH || std::fabs(ax1) > 5 || std::fabs(bx1) > 5) continue;
        std::string line = "<line x1=\"" + Num(ax1 * kW) + "\" y1=\"" + Num(ay1 * kH) + "\" x2=\"" +
                           Num(bx1 * kW) + "\" y2=\"" + Num(by1 * kH) + "\" stroke-linecap=\"round\" ";
        if (e.attachedTo != 0)
            o << line << "stroke=\"#fff\" stroke-width=\"" << Num(thick + 6)
              << "\" stroke-opacity=\"0.9\"/>\n";
        o << line << "stroke=\"" << colour << "\" stroke-width=\"" << Num(thick) << "\" stroke-opacity=\""
          << opacity << "\"/>\n";
    }
}

// A cylinder marker lies flat: its top edge as the camera sees it, a ring on the ground in its
// colour, filled faintly when it is wholly in front; the part in front when the camera stands
// inside it.
void Ring(std::ostream& o, const MarkerItem& m) {
    const int steps = 64;
    float r = 0.5f * m.size.x;
    if (!(r > 0) || r > 1e4f) return;
    std::string path;
    bool open = false, whole = true;
    for (int i = 0; i <= steps; ++i) {
        float a = 6.2831853f * (float)i / steps;
        float sx, sy;
        if (!ProjectFront({m.pos.x + r * std::cos(a), m.pos.y + r * std::sin(a), m.pos.z + 0.5f * m.size.z},
                          &sx, &sy) ||
            std::fabs(sx) > 20 || std::fabs(sy) > 20) {
            open = false;
            whole = false;
            continue;
        }
        path += (open ? " L" : " M") + Num(sx * kW) + " " + Num(sy * kH);
        open = true;
    }
    if (path.empty()) return;
    o << "<path d=\"" << path
      << (whole ? " Z\" fill=\"" + Rgb(m.c) + "\" fill-opacity=\"" + Alpha(m.c.a / 3) : "\" fill=\"none")
      << "\" stroke=\"" << Rgb(m.c) << "\" stroke-width=\"3\" stroke-opacity=\"" << Alpha(m.c.a) << "\"/>\n";
}

void Inset(std::ostream& o, const World& w) {
    // 220 x 220 px, bottom right, 2 px per metre around the player.
    const float x0 = kW - 235, y0 = kH - 235, s = 220, k = 2.0f;
    const V3& p = w.entities[0].pos;
    auto X = [&](float wx) { return x0 + s / 2 + (wx - p.x) * k; };
    auto Y = [&](float wy) { return y0 + s / 2 - (wy - p.y) * k; };
    o << "<g clip-path=\"url(#inset)\">\n";
    o << "<rect x=\"" << x0 << "\" y=\"" << y0 << "\" width=\"" << s << "\" height=\"" << s
      << "\" fill=\"#1d2b1d\" stroke=\"#8a8\" stroke-width=\"1\"/>\n";
    for (const Box& b : w.boxes)
        o << "<rect x=\"" << Num(X(b.min.x)) << "\" y=\"" << Num(Y(b.max.y)) << "\" width=\""
          << Num((b.max.x - b.min.x) * k) << "\" height=\"" << Num((b.max.y - b.min.y) * k)
          << "\" fill=\"#556\" />\n";
    for (size_t i = 1; i < w.entities.size(); ++i) {
        const Entity& e = w.entities[i];
        if (!e.exists) continue;
        if (e.kind == kVehicle)
            o << "<rect x=\"" << Num(X(e.pos.x) - 4) << "\" y=\"" << Num(Y(e.pos.y) - 3)
              << "\" width=\"8\" height=\"6\" fill=\"#c96\"/>\n";
        else
            o << "<circle cx=\"" << Num(X(e.pos.x)) << "\" cy=\"" << Num(Y(e.pos.y)) << "\" r=\"3\" fill=\""
              << (e.dead ? "#666" : "#fc4") << "\"/>\n";
    }
    V3 f = w.CamFwd();
    float hl = std::sqrt(f.x * f.x + f.y * f.y);
    float fx = hl > 1e-4f ? f.x / hl : 0, fy = hl > 1e-4f ? f.y / hl : 1;
    o << "<line x1=\"" << Num(X(p.x)) << "\" y1=\"" << Num(Y(p.y)) << "\" x2=\"" << Num(X(p.x) + fx * 30)
      << "\" y2=\"" << Num(Y(p.y) - fy * 30) << "\" stroke=\"#7cf\" stroke-width=\"2\"/>\n";
    o << "<circle cx=\"" << Num(X(p.x)) << "\" cy=\"" << Num(Y(p.y)) << "\" r=\"5\" fill=\"#e33\"/>\n";
    o << "</g>\n";
    o << "<text x=\"" << x0 + 4 << "\" y=\"" << y0 + 14
      << "\" font-family=\"monospace\" font-size=\"11\" fill=\"#cdc\">top-down, 2 px/m, z " << Num(p.z)
      << " m</text>\n";
}

} // namespace

bool WriteSnapshot(const FrameRec& f, const World& w, const std::string& path, const std::string& caption) {
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << kH
      << "\" viewBox=\"0 0 " << kW << " " << kH << "\">\n";
    o << "<defs><clipPath id=\"inset\"><rect x=\"" << kW - 235 << "\" y=\"" << kH - 235
      << "\" width=\"220\" height=\"220\"/></clipPath>\n"
      << "<radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"white\" stop-opacity=\"0.9\"/>"
      << "<stop offset=\"1\" stop-color=\"white\" stop-opacity=\"0\"/></radialGradient></defs>\n";
    // Sky and ground split at the horizon the camera sees: a point far away level with the
    // camera, above the picture when the camera looks down steeply, below it when it looks up.
    float hx = 0, hy = 0;
    V3 cam = w.CamPos(), fwd = w.CamFwd();
    float hl = std::sqrt(fwd.x * fwd.x + fwd.y * fwd.y);
    float horizon = fwd.z < 0 ? 0.0f : 1.0f;
    if (hl > 1e-4f && ProjectFront({cam.x + fwd.x / hl * 1e5f, cam.y + fwd.y / hl * 1e5f, cam.z}, &hx, &hy))
        horizon = hy;
    if (!std::isfinite(horizon)) horizon = 0.5f;
    horizon = horizon < 0 ? 0 : (horizon > 1 ? 1 : horizon);
    o << "<rect width=\"" << kW << "\" height=\"" << kH << "\" fill=\"#2a3b52\"/>\n";
    o << "<rect y=\"" << Num(horizon * kH) << "\" width=\"" << kW << "\" height=\"" << Num((1 - horizon) * kH)
      << "\" fill=\"#4a4032\"/>\n";
    Ground(o, w);
    Figures(o, w);

    // Lights: a soft glow in their colour, fading out towards half their reach.
    int lightId = 0;
    for (const LightItem& l : f.lights) {
        float sx, sy;
        if (!Project(l.pos, &sx, &sy)) continue;
        float r = std::max(4.0f, 0.5f * l.reach * PixelsPerMetre(w, l.pos));
        float strength = std::isfinite(l.strength) ? std::min(std::max(l.strength, 0.0f), 4.0f) : 0.0f;
        o << "<radialGradient id=\"light" << lightId << "\"><stop offset=\"0\" stop-color=\"" << Rgb(l.c)
          << "\" stop-opacity=\"" << Num(0.15f * strength) << "\"/><stop offset=\"1\" stop-color=\""
          << Rgb(l.c) << "\" stop-opacity=\"0\"/></radialGradient>\n";
        o << "<circle cx=\"" << Num(sx * kW) << "\" cy=\"" << Num(sy * kH) << "\" r=\""
          << Num(std::min(r, 300.0f)) << "\" fill=\"url(#light" << lightId << ")\"/>\n";
        ++lightId;
    }
    // Explosions: a fireball of 3 m times the scale (at least a few pixels).
    for (const ExplosionItem& x : f.explosions) {
        float sx, sy;
        if (!Project(x.pos, &sx, &sy)) continue;
        float r = std::max(6.0f, 3.0f * x.scale * PixelsPerMetre(w, x.pos));
        o << "<circle cx=\"" << Num(sx * kW) << "\" cy=\"" << Num(sy * kH) << "\" r=\""
          << Num(std::min(r, 300.0f))
          << "\" fill=\"#ffb040\" fill-opacity=\"0.45\" stroke=\"#ff6020\" stroke-width=\"2\"/>\n";
    }
    for (const MarkerItem& m : f.markers) {
        if (m.type == kCylinderMarker) {
            Ring(o, m);
            continue;
        }
        float sx, sy;
        if (!Project(m.pos, &sx, &sy)) continue;
        float r = std::max(2.0f, 0.5f * std::max(m.size.x, m.size.y) * PixelsPerMetre(w, m.pos));
        o << "<circle cx=\"" << Num(sx * kW) << "\" cy=\"" << Num(sy * kH) << "\" r=\""
          << Num(std::min(r, 400.0f)) << "\" fill=\"" << Rgb(m.c) << "\" fill-opacity=\"" << Alpha(m.c.a)
          << "\"/>\n";
    }
    for (const RectItem& r : f.rects)
        o << "<rect x=\"" << Num((r.x - r.w / 2) * kW) << "\" y=\"" << Num((r.y - r.h / 2) * kH)
          << "\" width=\"" << Num(r.w * kW) << "\" height=\"" << Num(r.h * kH) << "\" fill=\"" << Rgb(r.c)
          << "\" fill-opacity=\"" << Alpha(r.c.a) << "\"/>\n";
    // A sprite shows only from a loaded dictionary: its frame, turned by its rotation, and
    // its name.
    for (const SpriteItem& s : f.sprites) {
        if (!s.loaded) continue;
        o << "<g transform=\"rotate(" << Num(s.rot) << " " << Num(s.x * kW) << " " << Num(s.y * kH) << ")\">"
          << "<rect x=\"" << Num((s.x - s.w / 2) * kW) << "\" y=\"" << Num((s.y - s.h / 2) * kH)
          << "\" width=\"" << Num(s.w * kW) << "\" height=\"" << Num(s.h * kH) << "\" fill=\"none\" stroke=\""
          << Rgb(s.c) << "\" stroke-opacity=\"" << Alpha(s.c.a) << "\" stroke-dasharray=\"4 3\"/>"
          << "<ellipse cx=\"" << Num(s.x * kW) << "\" cy=\"" << Num(s.y * kH) << "\" rx=\""
          << Num(s.w * kW * 0.4f) << "\" ry=\"" << Num(s.h * kH * 0.4f) << "\" fill=\"none\" stroke=\""
          << Rgb(s.c) << "\" stroke-width=\"2\""
          << " stroke-opacity=\"" << Alpha(s.c.a) << "\"/></g>\n"
          << "<text x=\"" << Num(s.x * kW) << "\" y=\"" << Num((s.y + s.h / 2) * kH + 10)
          << "\" font-family=\"monospace\" font-size=\"9\" text-anchor=\"middle\" fill=\"#fff\">"
          << Esc(s.name) << "</text>\n";
    }
    for (const TextItem& t : f.texts) {
        float px = std::max(8.0f, t.scale * 60.0f);
        o << "<text x=\"" << Num(t.x * kW) << "\" y=\"" << Num(t.y * kH + px)
          << "\" xml:space=\"preserve\" font-family=\"sans-serif\" font-weight=\"bold\" font-size=\""
          << Num(px) << "\" fill=\"" << Rgb(t.c) << "\" fill-opacity=\"" << Alpha(t.c.a) << "\">"
          << Esc(t.text) << "</text>\n";
    }
    Inset(o, w);
    o << "<text x=\"10\" y=\"" << kH - 10 << "\" font-family=\"monospace\" font-size=\"12\" fill=\"#bbb\">"
      << Esc(caption) << "</text>\n";
    o << "</svg>\n";
    std::ofstream out(path, std::ios::binary);
    out << o.str();
    return (bool)out;
}

} // namespace sim
