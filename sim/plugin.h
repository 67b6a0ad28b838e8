// The loaded plugin's globals and functions, reached under the names and types its own
// headers declare: VX_GLOBAL(gCombo) and VX_FUNCTION(EyePos) compile only while the plugin
// declares those names, and take their types from the declarations, so that a rename or a
// type change fails the build instead of reading the wrong thing at run time. Both give null
// when the loaded library lacks the symbol (a plugin built from other sources).
#pragma once

#include <string>
#include <typeinfo>

namespace sim {

// Address of a symbol of the loaded plugin by its exact (mangled) name, or null.
void* PluginSymbol(const char* name);

// Address of the plugin function whose demangled name is exactly signature, for example
// "EyePos(int)"; null when the loaded plugin defines none.
void* PluginFunction(const std::string& signature);

// The readable form of a mangled name or type ("V3 (int)" for the type "F2V3iE").
std::string Demangle(const char* mangled);

// "(int, V3)": the parameter list of a function type, as the demangler writes it.
template <class F> std::string ParamList() {
    std::string t = Demangle(typeid(F).name());
    size_t p = t.find('(');
    return p == std::string::npos ? std::string() : t.substr(p);
}

template <class T> T* FindGlobal(const char* name) {
    return (T*)PluginSymbol(name);
}
template <class F> F* FindFunction(const char* name) {
    return (F*)PluginFunction(name + ParamList<F>());
}

} // namespace sim

// Pointer to the plugin's global `name` of its declared type, or null.
#define VX_GLOBAL(name) ::sim::FindGlobal<decltype(::name)>(#name)
// Pointer to the plugin's function `name` of its declared type, or null.
#define VX_FUNCTION(name) ::sim::FindFunction<decltype(::name)>(#name)
