// Native calls for the compile-time check of argument kinds (host/hook.h). Not part of any
// program: tests/check_native_kinds.cmake compiles this file once with no case, where every
// call has the right kinds and must compile, and once per VX_KIND_CASE_name, which adds one
// call with a wrong argument that must not compile.

#include "host/hook.h"

void RightKinds() {
    int n = 1, w = 0, h = 0, hit = 0;
    float x = 0.5f, sx = 0.0f, sy = 0.0f;
    bool on = true;
    char name[16] = "name";
    Vector3 pos = {}, normal = {};
    invokeV(N_SET_VELOCITY, n, x, 0.0f, -1.0f);            // int, floats
    invokeV(N_DISABLE_ACTION, 0, H_INPUT_JUMP, 1);         // a host hash constant (uint32_t)
    invokeV(N_SET_INVINCIBLE, n, on);                      // a flag as bool
    invokeV(N_DRAW_TEXT, "text", x, x);                    // a text literal
    invokeV(N_DRAW_TEXT, name, x, x);                      // a char array
    invokeV(N_DRAW_TEXT, (const char*)name, x, x);         // a const char*
    invokeV(N_SCREEN_RESOLUTION, &w, &h);                  // int addresses
    n = invoke<int>(N_WORLD_TO_SCREEN, x, x, x, &sx, &sy); // float addresses, with a result
    invokeV(N_PROBE_RESULT, n, &hit, &pos, &normal, &hit); // Vector3 addresses
    invokeV(N_PLAY_ANIM, n, "dict", "clip", 8.0f, -8.0f, -1, 0, 0.0f, 0, 0, 0, nullptr, 0); // null text
    invokeV(N_RAGDOLL, n, 1500, 1500, 0, 1, 1, nullptr);                                    // null text last
}

void WrongKind() {
    int n = 1, h = 0;
    float x = 0.5f;
    (void)n, (void)h, (void)x;
#if defined(VX_KIND_CASE_float_given_int_literal)
    invokeV(N_SET_VELOCITY, n, 0, 0.0f, 0.0f);
#elif defined(VX_KIND_CASE_float_given_int_variable)
    invokeV(N_TEXT_SCALE, x, n);
#elif defined(VX_KIND_CASE_float_given_double)
    invokeV(N_TEXT_SCALE, 0.5, x);
#elif defined(VX_KIND_CASE_float_given_int_with_a_result)
    invoke<int>(N_WORLD_TO_SCREEN, x, x, 1, &x, &x);
#elif defined(VX_KIND_CASE_int_given_float)
    invokeV(N_SET_HEALTH, n, 100.0f, 0);
#elif defined(VX_KIND_CASE_int_given_null)
    invokeV(N_PIN, nullptr, 1);
#elif defined(VX_KIND_CASE_int_given_pointer)
    invokeV(N_PIN, &n, 1);
#elif defined(VX_KIND_CASE_int_given_text)
    invokeV(N_CLEAR_TASKS, n, "1", 1);
#elif defined(VX_KIND_CASE_text_given_int)
    invokeV(N_REQUEST_ANIM_DICT, 0);
#elif defined(VX_KIND_CASE_text_given_int_zero_last)
    invokeV(N_RAGDOLL, n, 1500, 1500, 0, 1, 1, 0);
#elif defined(VX_KIND_CASE_text_given_address)
    invokeV(N_REQUEST_ANIM_DICT, &n);
#elif defined(VX_KIND_CASE_address_given_int)
    invokeV(N_SCREEN_RESOLUTION, 0, &h);
#elif defined(VX_KIND_CASE_address_given_text)
    invokeV(N_SCREEN_RESOLUTION, &h, "h");
#elif defined(VX_KIND_CASE_address_given_float)
    invoke<int>(N_WORLD_TO_SCREEN, x, x, x, &x, x);
#elif defined(VX_KIND_CASE_one_argument_too_few)
    invokeV(N_PIN, n);
#endif
}
