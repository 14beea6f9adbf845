/*
 * Copies the arguments unchanged, then builds the pointer array over those copies.
 */
#include "base/arguments.h"

namespace kt {

Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(argv, argv + argc) { point(); }

}  // namespace kt
