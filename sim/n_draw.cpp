// Natives that draw for one frame: texts, rectangles, sprites, markers and lights. The
// recorder keeps what each frame shows.

#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

// Scale and colour are world state that each later DrawText reads, so they must be set before the
// text they style and last until set again.
static void TextScale(const Call& c) {
    W().textScale = c.F(0);
}
static void TextColour(const Call& c) {
    W().textColour = {c.I(0), c.I(1), c.I(2), c.I(3)};
}
static void DrawText(const Call& c) {
    // The text takes the scale and colour current at this call; changing them afterwards does not
    // restyle text already recorded.
    TextItem t;
    t.text = c.S(0);
    t.x = c.F(1);
    t.y = c.F(2);
    t.scale = W().textScale;
    t.c = W().textColour;
    Rec().Cur().texts.push_back(t);
}
static void DrawRect(const Call& c) {
    // The four floats and the RGBA values in arguments 4 to 7 go into the rectangle in argument
    // order.
    Rec().Cur().rects.push_back({c.F(0), c.F(1), c.F(2), c.F(3), {c.I(4), c.I(5), c.I(6), c.I(7)}});
}
static void DrawSprite(const Call& c) {
    SpriteItem s;
    s.dict = c.S(0);
    s.name = c.S(1);
    s.x = c.F(2);
    s.y = c.F(3);
    s.w = c.F(4);
    s.h = c.F(5);
    s.rot = c.F(6);
    s.c = {c.I(7), c.I(8), c.I(9), c.I(10)};
    // Whether the sprite's texture dictionary is loaded is recorded at draw time, so the recording
    // shows sprites drawn before their dictionary loaded.
    s.loaded = TxdLoaded(s.dict);
    Rec().Cur().sprites.push_back(s);
}
static void DrawMarker(const Call& c) {
    MarkerItem m;
    // Arguments 4 to 9 are not read; the marker keeps only its type, position (1 to 3), size (10
    // to 12) and colour (13 to 16).
    m.type = c.U(0);
    m.pos = {c.F(1), c.F(2), c.F(3)};
    m.size = {c.F(10), c.F(11), c.F(12)};
    m.c = {c.I(13), c.I(14), c.I(15), c.I(16)};
    Rec().Cur().markers.push_back(m);
}
static void DrawLight(const Call& c) {
    LightItem l;
    l.pos = {c.F(0), c.F(1), c.F(2)};
    // Only red, green and blue come from the call; alpha is fixed at 255.
    l.c = {c.I(3), c.I(4), c.I(5), 255};
    l.reach = c.F(6);
    l.strength = c.F(7);
    Rec().Cur().lights.push_back(l);
}

static NativeReg r1{N_TEXT_SCALE, "text scale", TextScale};
static NativeReg r2{N_TEXT_COLOUR, "text colour", TextColour};
static NativeReg r3{N_DRAW_TEXT, "draw text", DrawText};
static NativeReg r4{N_DRAW_RECT, "draw rectangle", DrawRect};
static NativeReg r5{N_DRAW_SPRITE, "draw sprite", DrawSprite};
static NativeReg r6{N_DRAW_MARKER, "draw marker", DrawMarker};
static NativeReg r7{N_DRAW_LIGHT, "draw light", DrawLight};

} // namespace sim
