#pragma once

// What the client loads on a worker while its application object starts (app/main.cpp; with a
// launch screen to show, once that is asked for), kept in one place for the client and for the
// start-up benchmark's anchor that loads the same (bench/).
//
// The program's code is libzorvcorebase.so, with the libraries it needs and a bare window does not
// (its platform layer, Qt Network with its Kerberos, proxy and compression libraries, Qt SQL, SVG
// and WebSockets): linked to the program they would all be mapped and relocated before main(), each
// in turn.

#include <dlfcn.h>
#include <string>

namespace launch {

// Loads the program's library from `folder`, its names bound at once (calls into it then find their
// addresses resolved); its handle, or null with the loader's message in `error`.
inline void *loadProgram(const std::string &folder, std::string *error) {
    void *program = ::dlopen((folder + "/libzorvcorebase.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!program)
        *error = ::dlerror();
    return program;
}

} // namespace launch
