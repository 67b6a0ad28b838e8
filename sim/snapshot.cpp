// SVG snapshots: the scene of a frame (scene.h) as a 1280 x 720 picture with a caption.

#include "sim/snapshot.h"

#include <fstream>
#include <string>

#include "sim/scene.h"

namespace sim {

bool WriteSnapshot(const FrameRec& f, const World& w, const std::string& path, const std::string& caption) {
    std::string o = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kSceneW) + "\" height=\"" +
                    Num(kSceneH) + "\" viewBox=\"0 0 " + Num(kSceneW) + " " + Num(kSceneH) + "\">\n";
    for (const Prim& p : BuildScene(f, TakeSample(w), w))
        o += SvgOf(p);
    o += "<text x=\"10\" y=\"" + Num(kSceneH - 10) +
         "\" font-family=\"monospace\" font-size=\"12\" fill=\"#bbb\">" + XmlText(caption) + "</text>\n";
    o += "</svg>\n";
    std::ofstream out(path, std::ios::binary);
    out << o;
    return (bool)out;
}

} // namespace sim
