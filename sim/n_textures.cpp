// Texture dictionaries: a dictionary is loaded from its World::txdLoadRequests-th request
// on (never when that is negative). Sprites drawn from a dictionary that is not loaded are
// recorded but do not show.

#include "host/natives.h"
#include "sim/natives.h"
#include "sim/simhost.h"

namespace sim {

static std::pair<std::string, int>* Find(World& w, const std::string& name) {
    for (auto& r : w.txdRequests)
        if (r.first == name) return &r;
    return nullptr;
}

bool TxdLoaded(const std::string& name) {
    World& w = W();
    auto* r = Find(w, name);
    return r && w.txdLoadRequests >= 0 && r->second >= w.txdLoadRequests;
}

// (dict, 0)
static void RequestTxd(const Call& c) {
    World& w = W();
    std::string name = c.S(0);
    if (auto* r = Find(w, name))
        ++r->second;
    else
        w.txdRequests.push_back({name, 1});
}

static void TxdLoadedN(const Call& c) {
    c.RetInt(TxdLoaded(c.S(0)) ? 1 : 0);
}

static NativeReg r1{N_REQUEST_TXD, "request a texture dictionary", RequestTxd};
static NativeReg r2{N_TXD_LOADED, "texture dictionary loaded", TxdLoadedN};

} // namespace sim
