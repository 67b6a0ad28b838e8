// Sound synthesis for the package's wave files.
//
// Each effect is built from a few parts: oscillators with gliding pitch, white noise from a
// fixed-seed generator, a state-variable filter swept over time, and envelopes. Every
// sound is then freed of DC, given short fades against clicks, and normalised to -1 dBFS.
//
// Index
//   Building blocks    noise, filters, envelopes, oscillators
//   The sounds         one function per name
//   Wave files

#include "sfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// ---- Building blocks -----------------------------------------------------------------------

const double kPi = 3.14159265358979323846;
const double kFs = kSfxRate;

// xorshift32: white noise in [-1, 1], the same sequence for the same seed.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    double operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (double)s / 2147483647.5 - 1.0;
    }
};

// Seed from the name (FNV-1a), so each sound has its own fixed noise.
uint32_t Seed(const char* name) {
    uint32_t h = 2166136261u;
    for (; *name; ++name)
        h = (h ^ (unsigned char)*name) * 16777619u;
    return h;
}

// Trapezoidal state-variable filter: stable for any cutoff below half the rate, so cutoffs
// can sweep freely. q = 0.707 is flat; larger q rings.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;
    void Run(double x, double fc, double q) {
        if (fc > kFs * 0.45) fc = kFs * 0.45;
        double g = std::tan(kPi * fc / kFs), k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// One-pole low-pass, for slow modulators and rumbles.
struct OnePole {
    double y = 0;
    double Run(double x, double fc) {
        double a = 1.0 - std::exp(-2.0 * kPi * fc / kFs);
        return y += a * (x - y);
    }
};

// Phase accumulator: the pitch may change every sample.
struct Osc {
    double ph = 0;
    double Step(double hz) {
        ph += 2.0 * kPi * hz / kFs;
        if (ph > 2.0 * kPi) ph -= 2.0 * kPi;
        return ph;
    }
};

// A band-limited sawtooth: harmonics 1/n up to well below the Nyquist frequency.
double Saw(double ph, double hz, int maxHarm = 24) {
    double s = 0;
    for (int n = 1; n <= maxHarm && n * hz < kFs * 0.4; ++n)
        s += std::sin(n * ph) / n;
    return s * 0.6;
}

// Exponential glide from a to b over the time d.
double Glide(double t, double a, double b, double d) {
    double u = t / d;
    if (u > 1) u = 1;
    return a * std::pow(b / a, u);
}

// Linear attack over a, then exponential decay with time constant tau.
double AttackDecay(double t, double a, double tau) {
    return t < a ? t / a : std::exp(-(t - a) / tau);
}

// Rises over a, holds, falls over r at the end of the length d.
double Swell(double t, double a, double r, double d) {
    double e = 1;
    if (t < a) e = t / a;
    if (t > d - r) e = std::fmin(e, (d - t) / r);
    return e < 0 ? 0 : e;
}

using Buf = std::vector<double>;

Buf Make(double seconds) {
    return Buf((size_t)(seconds * kFs));
}

double T(size_t i) {
    return (double)i / kFs;
}

// ---- The sounds ----------------------------------------------------------------------------

// Powers on: a chord that glides up an octave while its filter opens, and a bright shimmer.
Buf PowerOn(Noise&) {
    Buf b = Make(1.3);
    Osc o1, o2, o3, sh;
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i), d = 1.3;
        double hz = Glide(t, 110, 220, 0.8);
        double x = Saw(o1.Step(hz), hz) + 0.7 * Saw(o2.Step(hz * 1.5), hz * 1.5) +
                   0.5 * Saw(o3.Step(hz * 2.003), hz * 2);
        f.Run(x, Glide(t, 250, 6000, 0.9), 1.4);
        double shimmer =
            std::sin(sh.Step(1760)) * (0.5 + 0.5 * std::sin(2 * kPi * 9 * t)) * std::fmax(0, t - 0.6);
        b[i] = (f.lp + 0.6 * shimmer) * Swell(t, 0.08, 0.45, d);
    }
    return b;
}

// A heavy punch: a pitch-dropping thump, a sharp crack and a low body.
Buf Finisher(Noise& n) {
    Buf b = Make(0.7);
    Osc o;
    Svf crack, body;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double thump = std::sin(o.Step(40 + 140 * std::exp(-t / 0.04))) * AttackDecay(t, 0.002, 0.18);
        double w = n();
        crack.Run(w, 2500, 0.8);
        body.Run(w, 500, 0.9);
        double x = 0.9 * thump + 0.6 * crack.hp * AttackDecay(t, 0.001, 0.015) +
                   0.8 * body.lp * AttackDecay(t, 0.002, 0.08);
        b[i] = std::tanh(1.8 * x);
    }
    return b;
}

// X-ray on: a rising, warbling scan tone.
Buf XrayOn(Noise&) {
    Buf b = Make(0.6);
    Osc o, m;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double hz = Glide(t, 500, 2000, 0.45);
        double ring = 0.6 + 0.4 * std::sin(m.Step(35));
        double ph = o.Step(hz);
        b[i] = (std::sin(ph) + 0.25 * std::sin(2 * ph)) * ring * Swell(t, 0.02, 0.2, 0.6);
    }
    return b;
}

// Heat-vision charge: a rising tone whose tremolo speeds up as it grows louder.
Buf HeatCharge(Noise& n) {
    const double d = 0.7;
    Buf b = Make(d);
    Osc o, trem;
    Svf hiss;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i), u = t / d;
        double hz = Glide(t, 150, 1200, d);
        double ph = o.Step(hz);
        double tone = 0.6 * std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.15 * std::sin(3 * ph);
        double tr = 1.0 - 0.5 * (0.5 + 0.5 * std::sin(trem.Step(8 + 32 * u)));
        hiss.Run(n(), hz * 3, 2.0);
        double amp = 0.2 + 0.8 * std::pow(u, 1.5);
        b[i] = (tone * tr + 0.25 * hiss.bp * u) * amp * Swell(t, 0.01, 0.02, d);
    }
    return b;
}

// The beams: a detuned electric hum with a sizzle and random crackle.
Buf HeatVision(Noise& n) {
    const double d = 1.2;
    Buf b = Make(d);
    Osc o1, o2;
    Svf buzz, sizzle, crackle;
    OnePole flutter;
    double click = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double hum = Saw(o1.Step(90), 90, 40) + Saw(o2.Step(91.5), 91.5, 40);
        buzz.Run(hum, 1400, 1.2);
        double w = n();
        sizzle.Run(w, 4500, 1.0);
        double fl = 0.7 + 0.3 * flutter.Run(n() * 4, 6);
        if (n() > 0.9985) click = 1.0;
        click *= 0.995;
        crackle.Run(w * click, 3000, 0.7);
        b[i] = (0.7 * buzz.bp + 0.35 * sizzle.bp * fl + 0.8 * crackle.bp) * Swell(t, 0.03, 0.25, d);
    }
    return b;
}

// Freeze breath: a long icy hiss that swells and fades, with a faint glassy shimmer.
Buf FreezeBreath(Noise& n) {
    const double d = 1.1;
    Buf b = Make(d);
    Svf band, air;
    Osc s1, s2, vib;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double w = n();
        band.Run(w, Glide(t, 2500, 3500, d), 0.8);
        air.Run(w, 7000, 0.7);
        double v = std::sin(vib.Step(6));
        double glass = std::sin(s1.Step(2637 + 12 * v)) + std::sin(s2.Step(3136 - 10 * v));
        double breath = 0.8 + 0.2 * std::sin(2 * kPi * 3 * t);
        b[i] = (band.bp * breath + 0.3 * air.hp + 0.04 * glass) * Swell(t, 0.25, 0.4, d);
    }
    return b;
}

// The snap before the clap: a very short band of noise with one small echo.
Buf ClapSnap(Noise& n) {
    Buf b = Make(0.18);
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        f.Run(n(), 1500, 1.2);
        double e = AttackDecay(t, 0.001, 0.012) + (t > 0.012 ? 0.4 * AttackDecay(t - 0.012, 0.001, 0.01) : 0);
        b[i] = f.bp * e;
    }
    return b;
}

// Thunderclap: a crack, then a long rolling low boom.
Buf Thunderclap(Noise& n) {
    const double d = 1.8;
    Buf b = Make(d);
    Svf crack, low1, low2;
    OnePole roll;
    Osc o;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double w = n();
        crack.Run(w, 2000, 0.7);
        low1.Run(w, 180, 0.7);
        low2.Run(low1.lp, 180, 0.7);
        double rolling = 0.6 + 0.4 * std::tanh(roll.Run(n() * 30, 8));
        double sub = std::sin(o.Step(Glide(t, 70, 40, 0.5))) * AttackDecay(t, 0.005, 0.35);
        double x = 0.7 * crack.hp * AttackDecay(t, 0.001, 0.02) +
                   3.0 * low2.lp * rolling * AttackDecay(t, 0.01, 0.6) + 0.6 * sub;
        b[i] = std::tanh(1.5 * x) * Swell(t, 0.001, 0.3, d);
    }
    return b;
}

// A whoosh: noise through a band that sweeps from f0 to f1, shaped by env.
template <class Env> Buf Whoosh(Noise& n, double d, double f0, double f1, double q, Env env) {
    Buf b = Make(d);
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        f.Run(n(), Glide(t, f0, f1, d), q);
        b[i] = f.bp * env(t);
    }
    return b;
}

// Leap: a push off the ground and a short rising whoosh.
Buf Leap(Noise& n) {
    const double d = 0.5;
    Buf b = Whoosh(n, d, 400, 2500, 1.5, [&](double t) { return std::pow(std::sin(kPi * t / d), 1.5); });
    Osc o;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        b[i] += 0.5 * std::sin(o.Step(Glide(t, 120, 60, 0.1))) * AttackDecay(t, 0.002, 0.04);
    }
    return b;
}

// Take-off: a lift-off rumble under a long whoosh that climbs.
Buf Takeoff(Noise& n) {
    const double d = 1.0;
    Buf b = Make(d);
    Svf band, low;
    Osc o;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double w = n();
        double fc = t < 0.6 ? Glide(t, 200, 2000, 0.6) : Glide(t - 0.6, 2000, 1400, 0.4);
        band.Run(w, fc, 1.2);
        low.Run(w, 120, 0.7);
        double whoosh = band.bp * Swell(t, 0.3, 0.5, d);
        double rumble = 2.5 * low.lp * AttackDecay(t, 0.01, 0.4);
        double thump = std::sin(o.Step(Glide(t, 90, 45, 0.15))) * AttackDecay(t, 0.002, 0.08);
        b[i] = whoosh + rumble + 0.5 * thump;
    }
    return b;
}

// Grab: a short grip thud with a rustle, and a second, softer contact.
Buf Grab(Noise& n) {
    Buf b = Make(0.35);
    Osc o;
    Svf rustle;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double thud =
            std::sin(o.Step(Glide(t, 180, 70, 0.05))) *
            (AttackDecay(t, 0.002, 0.06) + (t > 0.07 ? 0.4 * AttackDecay(t - 0.07, 0.002, 0.04) : 0));
        rustle.Run(n(), 800, 1.0);
        b[i] = thud + 0.6 * rustle.bp * AttackDecay(t, 0.003, 0.03);
    }
    return b;
}

// Throw: a whoosh that falls in pitch as the body flies off.
Buf Throw(Noise& n) {
    const double d = 0.6;
    return Whoosh(n, d, 2500, 350, 2.0, [&](double t) {
        double u = t / d;
        return u < 0.3 ? u / 0.3 : std::pow((1 - u) / 0.7, 2.0);
    });
}

// Grab slam: a deep thump, a crack and falling debris.
Buf GrabSlam(Noise& n) {
    const double d = 0.9;
    Buf b = Make(d);
    Osc o;
    Svf low, crack, debris;
    double click = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double thump = std::sin(o.Step(35 + 90 * std::exp(-t / 0.05))) * AttackDecay(t, 0.002, 0.25);
        double w = n();
        low.Run(w, 400, 0.7);
        crack.Run(w, 3000, 0.7);
        if (t > 0.05 && n() > 0.997) click = 1.0;
        click *= 0.992;
        debris.Run(w * click, 3000, 1.0);
        double x = thump + 1.2 * low.lp * AttackDecay(t, 0.002, 0.12) +
                   0.5 * crack.hp * AttackDecay(t, 0.001, 0.01) + 0.4 * debris.bp * std::exp(-t / 0.3);
        b[i] = std::tanh(1.6 * x) * Swell(t, 0.001, 0.2, d);
    }
    return b;
}

using SynthFn = Buf (*)(Noise&);

struct Recipe {
    const char* name;
    SynthFn fn;
};

const Recipe kRecipes[] = {
    {"vantorex_on", PowerOn},
    {"combo_finisher", Finisher},
    {"xray_on", XrayOn},
    {"heat_charge", HeatCharge},
    {"heat_vision", HeatVision},
    {"freeze_breath", FreezeBreath},
    {"clap_snap", ClapSnap},
    {"thunderclap", Thunderclap},
    {"leap", Leap},
    {"takeoff", Takeoff},
    {"grab", Grab},
    {"throw", Throw},
    {"grab_slam", GrabSlam},
};

// DC removal, fades of 1 ms in and 5 ms out, peak at -1 dBFS, then 16-bit samples.
std::vector<int16_t> Finish(Buf& b) {
    double prevX = 0, prevY = 0;
    const double r = 1.0 - 2.0 * kPi * 20.0 / kFs; // high-pass at 20 Hz
    for (double& x : b) {
        double y = x - prevX + r * prevY;
        prevX = x;
        prevY = y;
        x = y;
    }
    size_t in = (size_t)(0.001 * kFs), out = (size_t)(0.005 * kFs);
    for (size_t i = 0; i < in && i < b.size(); ++i)
        b[i] *= (double)i / (double)in;
    for (size_t i = 0; i < out && i < b.size(); ++i)
        b[b.size() - 1 - i] *= (double)i / (double)out;
    double peak = 0;
    for (double x : b)
        peak = std::fmax(peak, std::fabs(x));
    double gain = peak > 0 ? 0.891 / peak : 0;
    std::vector<int16_t> s(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        double v = std::round(b[i] * gain * 32767.0);
        s[i] = (int16_t)std::clamp(v, -32768.0, 32767.0);
    }
    return s;
}

void Put16(std::vector<unsigned char>& f, unsigned v) {
    f.push_back((unsigned char)(v & 0xFF));
    f.push_back((unsigned char)((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& f, uint32_t v) {
    Put16(f, v & 0xFFFF);
    Put16(f, v >> 16);
}

void PutTag(std::vector<unsigned char>& f, const char* tag) {
    f.insert(f.end(), tag, tag + 4);
}

} // namespace

std::vector<int16_t> SynthSfx(const char* name) {
    for (const Recipe& r : kRecipes)
        if (strcmp(r.name, name) == 0) {
            Noise n(Seed(name));
            Buf b = r.fn(n);
            return Finish(b);
        }
    return {};
}

// ---- Wave files ----------------------------------------------------------------------------

std::vector<unsigned char> WaveFile(const std::vector<int16_t>& samples, int rate) {
    const uint32_t data = (uint32_t)(samples.size() * 2);
    std::vector<unsigned char> f;
    f.reserve(44 + data);
    PutTag(f, "RIFF");
    Put32(f, 36 + data);
    PutTag(f, "WAVE");
    PutTag(f, "fmt ");
    Put32(f, 16);
    Put16(f, 1); // PCM
    Put16(f, 1); // mono
    Put32(f, (uint32_t)rate);
    Put32(f, (uint32_t)rate * 2); // bytes per second
    Put16(f, 2);                  // bytes per sample frame
    Put16(f, 16);                 // bits per sample
    PutTag(f, "data");
    Put32(f, data);
    for (int16_t s : samples)
        Put16(f, (unsigned)(uint16_t)s);
    return f;
}

int WriteSfxFolder(const char* dir, FILE* err) {
    int written = 0;
    for (int i = 0; i < kSoundCount; ++i) {
        std::string path = std::string(dir) + "/" + kSoundRows[i].name + ".wav";
        std::vector<unsigned char> bytes = WaveFile(SynthSfx(kSoundRows[i].name), kSfxRate);
        FILE* f = fopen(path.c_str(), "wb");
        bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && fclose(f) != 0) ok = false;
        if (ok)
            ++written;
        else
            fprintf(err, "vantorex-sfx: cannot write %s\n", path.c_str());
    }
    return written;
}
