// bannergen: makes the save banner's packed texture palettes (picture and icon)
// as engine/SaveSystem/kSaveSystem_BannerData.cpp.  usage: bannergen <output.cpp>
#include <ucl/ucl.h>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Draws two images in memory from gradients and a 5 by 7 dot font, lays each out as a big-endian
// texture palette, packs it with UCL and writes the bytes as C++ arrays. The stages run in order:
// text paints into an Img, tpl serializes it, pack compresses that and emit prints it. Each glyph
// is one string of seven rows of five, '#' marking a lit dot.
static const char* glyph(char c) {
  switch (c) {
  case 'Q': return ".###.#...##...##...##.#.##..#..##.#";
  case 'U': return "#...##...##...##...##...##...#.###.";
  case 'O': return ".###.#...##...##...##...##...#.###.";
  case 'R': return "####.#...##...#####.#.#..#..#.#...#";
  case 'V': return "#...##...##...##...##...#.#.#...#..";
  case 'E': return "######....#....####.#....#....#####";
  case 'L': return "#....#....#....#....#....#....#####";
  }
  return "";
}
struct Img { int w, h; std::vector<uint16_t> px; };
// Keeps the top five bits of each channel and sets the top bit, which marks the pixel opaque:
// rgb(255, 240, 200) gives 0xFFD9. Channels must stay within 0..255, or they spill into the
// neighbouring field.
static uint16_t rgb(int r, int g, int b) { return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }
static void text(Img& im, const char* s, int x0, int y0, int scale, uint16_t col) {
  for (int i = 0; s[i]; ++i) { const char* g = glyph(s[i]);
    for (int y = 0; y < 7; ++y) for (int x = 0; x < 5; ++x) if (g[y*5+x] == '#')
      for (int sy = 0; sy < scale; ++sy) for (int sx = 0; sx < scale; ++sx) {
        // Letters advance six cells, five of dots and one of gap, so at scale 3 the second letter
        // starts 18 pixels on.
        int px = x0 + i*6*scale + x*scale + sx, py = y0 + y*scale + sy;
        if (px >= 0 && px < im.w && py >= 0 && py < im.h) im.px[py*im.w+px] = col; } }
}
static std::vector<uint8_t> tpl(const Img& im) {
  std::vector<uint8_t> v(64 + im.w*im.h*2, 0);
  auto p32 = [&](size_t at, uint32_t w) { for (int i = 0; i < 4; ++i) v[at+i] = uint8_t(w >> (24-8*i)); };
  p32(0, 0x0020AF30); p32(4, 1); p32(8, 12); p32(12, 20); p32(16, 0);
  v[20] = uint8_t(im.h >> 8); v[21] = uint8_t(im.h); v[22] = uint8_t(im.w >> 8); v[23] = uint8_t(im.w);
  p32(24, 5); p32(28, 64);
  p32(32, 0); p32(36, 0); p32(40, 1); p32(44, 1); // clamp wraps, linear filters
  size_t o = 64;
  // Pixels are stored in 4 by 4 tiles, not in plain rows, so width and height must be multiples of
  // 4.
  for (int ty = 0; ty < im.h; ty += 4) for (int tx = 0; tx < im.w; tx += 4)
    for (int y = 0; y < 4; ++y) for (int x = 0; x < 4; ++x) { uint16_t c = im.px[(ty+y)*im.w + tx+x]; v[o++] = uint8_t(c >> 8); v[o++] = uint8_t(c); }
  return v;
}
static std::vector<uint8_t> pack(const std::vector<uint8_t>& in, int method) {
  // The slack leaves room for input that grows when packed; n returns the real length, to which
  // out is then cut.
  std::vector<uint8_t> out(in.size() + in.size()/8 + 256); ucl_uint n = out.size();
  int r = method == 0 ? ucl_nrv2b_99_compress(in.data(), in.size(), out.data(), &n, nullptr, 10, nullptr, nullptr)
                      : ucl_nrv2d_99_compress(in.data(), in.size(), out.data(), &n, nullptr, 10, nullptr, nullptr);
  if (r != UCL_E_OK) { fprintf(stderr, "pack failed\n"); exit(1); }
  out.resize(n); return out;
}
static void emit(FILE* f, const char* name, const std::vector<uint8_t>& d) {
  fprintf(f, "const unsigned char %s[%zu] = {", name, d.size());
  for (size_t i = 0; i < d.size(); ++i) fprintf(f, "%s0x%02x,", i % 16 ? " " : "\n    ", d[i]);
  fprintf(f, "\n};\n");
}
int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: bannergen <output.cpp>\n"); return 2; }
  if (ucl_init() != UCL_E_OK) return 1;
  Img b{192, 64, std::vector<uint16_t>(192*64)};
  for (int y = 0; y < 64; ++y) for (int x = 0; x < 192; ++x)
    b.px[y*192+x] = rgb(16 + x/8, 40 + y, 96 + x/3);
  // The dark copy, two pixels right and down, goes first so the light one covers it as a shadow.
  // Seven letters span 7*18 - 3 = 123 pixels, so the light text starts at x = 35.
  text(b, "QUORVEL", 96 - (7*6*3 - 3)/2 + 2, 24, 3, rgb(0, 0, 40));
  text(b, "QUORVEL", 96 - (7*6*3 - 3)/2, 22, 3, rgb(255, 240, 200));
  Img ic{48, 48, std::vector<uint16_t>(48*48)};
  for (int y = 0; y < 48; ++y) for (int x = 0; x < 48; ++x) {
    // Doubled coordinates put the centre between pixels 23 and 24, giving a disc of radius 23.
    int dx = 2*x - 47, dy = 2*y - 47; bool in = dx*dx + dy*dy < 46*46;
    ic.px[y*48+x] = in ? rgb(24 + y, 64 + y*2, 140 + x) : 0x0000; /* transparent outside */ }
  text(ic, "Q", 24 - 15/2 - 3, 24 - 21/2 - 4, 4, rgb(255, 240, 200));
  auto bt = tpl(b), it = tpl(ic);
  auto bp = pack(bt, 0), ip = pack(it, 1);
  FILE* f = fopen(argv[1], "w");
  fprintf(f, "// The save banner's picture and icon as packed texture palettes (made\n"
             "// by drawing the two images, storing each as a one-image palette and\n"
             "// packing it with UCL's NRV2B and NRV2D methods at level 10).\n"
             "#include \"engine/SaveSystem/kSaveSystem_Banner.h\"\n\nnamespace\n{\n\n");
  emit(f, "s_bannerPacked", bp); fprintf(f, "\n"); emit(f, "s_iconPacked", ip);
  fprintf(f, "\n} // namespace\n\n");
  // The size written here is the unpacked one, and the method tag must match the pack call above.
  fprintf(f, "const kPackedPalette BANNER_TPL = {s_bannerPacked, sizeof(s_bannerPacked), %zu, kPackedPalette::NRV2B};\n", bt.size());
  fprintf(f, "const kPackedPalette ICON_TPL = {s_iconPacked, sizeof(s_iconPacked), %zu, kPackedPalette::NRV2D};\n", it.size());
  fclose(f);
  printf("banner %zu -> %zu, icon %zu -> %zu\n", bt.size(), bp.size(), it.size(), ip.size());
}
