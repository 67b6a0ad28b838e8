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
}

float CamDist(const World& w, V3 p) {
    V3 c = w.CamPos();
    return std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z));
}

// A box as a solid block: its faces filled far to near, so it hides what stands behind it.
// Faces with a corner behind the camera are left out, and then the box's edges are drawn
// as lines instead.
void Block(std::ostream& o, const World& w, const Box& b) {
    V3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<std::pair<float, int>> order;
    for (int f = 0; f < 6; ++f) {
        V3 m{};
        for (int k : kFaces[f]) {
            m.x += c[k].x / 4;
            m.y += c[k].y / 4;
            m.z += c[k].z / 4;
        }
        order.push_back({-CamDist(w, m), f});
    }
    std::sort(order.begin(), order.end());
    bool whole = true;
    for (const auto& of : order) {
        std::string pts;
        bool ok = true;
        for (int k : kFaces[of.second]) {
            float sx, sy;
            if (!ProjectFront(c[k], &sx, &sy) || std::fabs(sx) > 20 || std::fabs(sy) > 20)
                ok = false;
            else
                pts += Num(sx * kW) + "," + Num(sy * kH) + " ";
        }
        whole = whole && ok;
        if (ok)
            o << "<polygon points=\"" << pts << "\" fill=\"" << (of.second == 1 ? "#7a7f8c" : "#5d6270")
              << "\" stroke=\"#99a\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n";
    }
    if (whole) return;
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            if (__builtin_popcount((unsigned)(i ^ j)) == 1) Segment(o, c[i], c[j], "#99a", 1.5f, 0.9f);
}

// A person or wagon where it is: upright, or lying across the view while a ragdoll or dead.
// A pinned (frozen) ped is ice blue, a dead one grey.
void Figure(std::ostream& o, const World& w, size_t i) {
    const Entity& e = w.entities[i];
    if (!e.exists) return;
    bool wagon = e.kind == kVehicle;
    const char* colour = i == 0 ? "#e33" : wagon ? "#c96" : e.dead ? "#777" : e.pinned ? "#9df" : "#fc4";
    const char* opacity = i == 0 ? "0.6" : "0.85";
    if ((e.ragdoll || e.dead) && !wagon) {
        V3 f = w.CamFwd();
        float hl = std::sqrt(f.x * f.x + f.y * f.y);
        V3 r = hl > 1e-4f ? V3{f.y / hl, -f.x / hl, 0} : V3{1, 0, 0};
        float ax, ay, bx, by, tx, ty;
        if (!ProjectFront({e.pos.x - r.x * 0.9f, e.pos.y - r.y * 0.9f, e.pos.z}, &ax, &ay) ||
            !ProjectFront({e.pos.x + r.x * 0.9f, e.pos.y + r.y * 0.9f, e.pos.z}, &bx, &by) ||
            !ProjectFront({e.pos.x, e.pos.y, e.pos.z + 0.4f}, &tx, &ty))
            return;
        float len = std::fabs(bx - ax) * kW, th = ((ay + by) / 2 - ty) * kH;
        if (!(len > 1) || len > 2 * kW || !(th > 0.5f) || th > kH) return;
        o << "<rect x=\"" << Num(std::min(ax, bx) * kW) << "\" y=\"" << Num(ty * kH) << "\" width=\""
          << Num(len) << "\" height=\"" << Num(th) << "\" rx=\"" << Num(th / 2) << "\" fill=\"" << colour
          << "\" fill-opacity=\"" << opacity << "\"/>\n";
        return;
    }
    float tall = wagon ? 2.2f : 1.8f;
    float fx, fy, hx, hy;
    if (!ProjectFront(e.pos, &fx, &fy) || !ProjectFront({e.pos.x, e.pos.y, e.pos.z + tall}, &hx, &hy)) return;
    float h = (fy - hy) * kH;
    if (!(h > 1) || h > 2 * kH) return;
    float wd = h * (wagon ? 1.4f : 0.22f);
    o << "<rect x=\"" << Num(hx * kW - wd / 2) << "\" y=\"" << Num(hy * kH) << "\" width=\"" << Num(wd)
      << "\" height=\"" << Num(h) << "\" rx=\"" << Num(wagon ? 2 : wd / 2) << "\" fill=\"" << colour
      << "\" fill-opacity=\"" << opacity << "\"/>\n";
}

// Buildings and figures far to near, so a building hides the people behind it. A box counts
// from its point nearest the camera, so a figure in front of a long wall is drawn after it.
void Scene(std::ostream& o, const World& w) {
    std::vector<std::pair<float, int>> items; // (-distance, box index, or -1 - entity index)
    V3 cam = w.CamPos();
    for (size_t i = 0; i < w.boxes.size(); ++i) {
        const Box& b = w.boxes[i];
        V3 n{std::fmax(b.min.x, std::fmin(cam.x, b.max.x)), std::fmax(b.min.y, std::fmin(cam.y, b.max.y)),
             std::fmax(b.min.z, std::fmin(cam.z, b.max.z))};
        items.push_back({-CamDist(w, n), (int)i});
    }
    for (size_t i = 0; i < w.entities.size(); ++i)
        items.push_back({-CamDist(w, w.entities[i].pos), -1 - (int)i});
    std::stable_sort(
        items.begin(), items.end(),
        [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    for (const auto& it : items) {
        if (it.second >= 0)
            Block(o, w, w.boxes[(size_t)it.second]);
        else
            Figure(o, w, (size_t)(-1 - it.second));
    }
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
    // Sky and ground split at the horizon the camera sees.
    float hx = 0, hy = 0;
    V3 cam = w.CamPos(), fwd = w.CamFwd();
    float horizon = 0.5f;
    if (Project({cam.x + fwd.x * 1000, cam.y + fwd.y * 1000, w.groundZ}, &hx, &hy)) horizon = hy;
    if (!std::isfinite(horizon)) horizon = 0.5f;
    horizon = horizon < 0 ? 0 : (horizon > 1 ? 1 : horizon);
    o << "<rect width=\"" << kW << "\" height=\"" << kH << "\" fill=\"#2a3b52\"/>\n";
    o << "<rect y=\"" << Num(horizon * kH) << "\" width=\"" << kW << "\" height=\"" << Num((1 - horizon) * kH)
      << "\" fill=\"#4a4032\"/>\n";
    Ground(o, w);
    Scene(o, w);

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
