// The two process-wide stores of the module. Outside programs read them
// directly, so their layout is part of the interface and is pinned here.
#include "chainbuild.h"

#include <cstddef>
#include <type_traits>

extern "C" {
castore cas;
atomstore atoms;
}

static_assert(std::is_standard_layout_v<castore>);
static_assert(std::is_standard_layout_v<atomstore>);

// cas: resnam, resnum, inscod, nres, xca, rmat with no gaps between them.
static_assert(offsetof(castore, resnam) == 0);
static_assert(offsetof(castore, resnum) == 3 * CHAINBUILD_MAXRES);
static_assert(offsetof(castore, inscod) == 7 * CHAINBUILD_MAXRES);
static_assert(offsetof(castore, nres) == 8 * CHAINBUILD_MAXRES);
static_assert(offsetof(castore, xca) == 8 * CHAINBUILD_MAXRES + 4);
static_assert(offsetof(castore, rmat) == 20 * CHAINBUILD_MAXRES + 4);
static_assert(sizeof(castore) == 56 * CHAINBUILD_MAXRES + 4);

// atoms: xcb, xn, xc, xo, xh, each 1000 x 3 floats, back to back.
static_assert(offsetof(atomstore, xcb) == 0);
static_assert(offsetof(atomstore, xn) == 12 * CHAINBUILD_MAXRES);
static_assert(offsetof(atomstore, xc) == 24 * CHAINBUILD_MAXRES);
static_assert(offsetof(atomstore, xo) == 36 * CHAINBUILD_MAXRES);
static_assert(offsetof(atomstore, xh) == 48 * CHAINBUILD_MAXRES);
static_assert(sizeof(atomstore) == 60 * CHAINBUILD_MAXRES);
