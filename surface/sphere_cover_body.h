// The body of the covering test, included once for each instruction set
// by sphere_cover.cpp, inside that set's namespace and target options. It
// needs a type Block (eight points), Block load(const SpherePoints&, int
// first) and unsigned covers(const Block&, const double* entry): bit j set
// when the entry covers point j of the block, and PROTKIT_COVER_TARGET, the
// set's target attribute. No include guard on purpose.

PROTKIT_COVER_TARGET inline double uncovered_weight(const SpherePoints& s,
                                                    const double (*neighbours)[4], int n,
                                                    const double* weights, char* marks) {
  constexpr unsigned kAll = (1u << kCoverBlock) - 1;
  double sum = 0.0;
  int remembered = 0;
  for (int b = 0; b < s.nblocks; ++b) {
    const int base = b * kCoverBlock;
    const int real = s.npoints - base < kCoverBlock ? s.npoints - base : kCoverBlock;
    // Padding points count as covered: they neither hold up the early stop
    // nor add weight.
    unsigned covered = kAll & ~((1u << real) - 1);
    if (n > 0) {
      const Block p = load(s, base);
      // Neighbouring points tend to be covered by the same neighbour.
      covered |= covers(p, neighbours[remembered]);
      // On small patches (many points to the sphere) the first entries, the
      // widest caps, mostly finish a block together: trying them without a
      // look at the stop spares a mispredicted branch per block.
      int k = 0;
      if (s.nblocks >= kEagerFromBlocks && n >= 2) {
        covered |= covers(p, neighbours[0]) | covers(p, neighbours[1]);
        k = 2;
      }
      for (; k < n && covered != kAll; ++k) {
        const unsigned hit = covers(p, neighbours[k]);
        if ((hit & ~covered) != 0) remembered = k;
        covered |= hit;
      }
    }
    if (covered == kAll) continue;
    for (int j = 0; j < real; ++j) {
      if ((covered >> j) & 1u) continue;
      sum += weights[base + j];
      marks[base + j] = 1;
    }
  }
  return sum;
}

// The same over patches, the blocks of a patch taken together: they meet
// only the entries in its set, the others being unable to cover any of its
// points. (The patches are kPatchBlocks = 2 blocks.)
PROTKIT_COVER_TARGET inline double uncovered_weight_patched(const SpherePoints& s,
                                                            const double (*neighbours)[4], int n,
                                                            const std::uint64_t* bits,
                                                            const double* weights, char* marks) {
  static_assert(kPatchBlocks == 2);
  constexpr unsigned kAll = (1u << (2 * kCoverBlock)) - 1;
  const int words = PatchWords(n);
  double sum = 0.0;
  int remembered = -1;
  for (int p = 0; p < s.npatches; ++p) {
    const std::uint64_t* set = bits + 2 * static_cast<size_t>(p) * static_cast<size_t>(words);
    const int base = p * 2 * kCoverBlock;
    const int real = s.npoints - base < 2 * kCoverBlock ? s.npoints - base : 2 * kCoverBlock;
    // Padding points, and a second block the sphere does not have, count as
    // covered: they neither hold up the early stop nor add weight.
    unsigned covered = kAll & ~((1u << real) - 1);
    const Block first = load(s, base);
    const Block second = load(s, real > kCoverBlock ? base + kCoverBlock : base);
    // The first entry whose cap holds the patch, if any, goes first; else
    // the one that finished the patch before.
    int holder = remembered;
    for (int w = 0; w < words; ++w) {
      if (set[words + w] != 0) {
        holder = 64 * w + __builtin_ctzll(set[words + w]);
        break;
      }
    }
    if (holder >= 0)
      covered |= covers(first, neighbours[holder]) |
                 (covers(second, neighbours[holder]) << kCoverBlock);
    for (int w = 0; w < words && covered != kAll; ++w) {
      for (std::uint64_t m = set[w]; m != 0 && covered != kAll; m &= m - 1) {
        const int k = 64 * w + __builtin_ctzll(m);
        const unsigned hit =
            covers(first, neighbours[k]) | (covers(second, neighbours[k]) << kCoverBlock);
        if ((hit & ~covered) != 0) remembered = k;
        covered |= hit;
      }
    }
    if (covered == kAll) continue;
    for (int j = 0; j < real; ++j) {
      if ((covered >> j) & 1u) continue;
      sum += weights[base + j];
      marks[base + j] = 1;
    }
  }
  return sum;
}
