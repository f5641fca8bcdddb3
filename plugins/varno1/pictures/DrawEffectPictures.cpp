// Draws VARNO1's twelve effect pictures, 640 × 480 baseline JPEG, into the
// folder given as the first argument. Each shows its effect's idea; where
// the host draws an effect's legend (its position in the effect table) the
// picture is darkened, so the legend's colour stands out.
//
// Run at build time; nothing here is part of the plug-in.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// After <cstdio>: the library's header needs FILE and size_t.
#include <jpeglib.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = 3.14159265f;

// Channels stay as floats through all the blending, and only ToByte rounds them, so layered shapes
// add no rounding steps.
struct Colour {
    float r, g, b; // 0..1
};

// Linear blend: t = 0 gives a and t = 1 gives b. t is not limited here, so callers keep it within
// 0..1.
Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Rgb(int r, int g, int b)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f};
}

// A small deterministic generator, so every build draws the same pictures.
class Random {
public:
    // The same seed gives the same sequence, so adding, removing or reordering draws in a picture
    // changes everything drawn after that point.
    explicit Random(std::uint32_t seed) : state(seed) { }
    float Next()
    {
        // The unsigned state wraps modulo 2^32, which the language defines. The result uses the
        // upper 24 bits, which a float holds exactly, divided by 2^24, so it runs from 0 up to but
        // not including 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Between(float a, float b) { return a + (b - a) * Next(); }

private:
    std::uint32_t state;
};

// A picture in memory, painted in layers: each shape blends over what is already there, so the
// order of calls decides what covers what. Most shapes describe their coverage as a function and
// leave the pixel loop to Paint. VerticalGradient replaces every pixel and so comes first,
// LegendPanel darkens the finished picture, and WriteJpeg saves it.
class Canvas {
public:
    Canvas() : pixels(static_cast<std::size_t>(kWidth * kHeight), Colour{0, 0, 0}) { }

    void VerticalGradient(Colour top, Colour bottom)
    {
        // Dividing by kHeight - 1 gives row 0 exactly the top colour and row 479 exactly the
        // bottom one.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                At(x, y) = Mix(top, bottom, static_cast<float>(y) / (kHeight - 1));
    }

    // Blends `colour` into every pixel by the coverage `shape(x, y)` (0..1)
    // over the box (x0, y0)-(x1, y1).
    void Paint(float x0, float y0, float x1, float y1, Colour colour,
               const std::function<float(float, float)>& shape)
    {
        // The box is cut to the canvas, so shapes may reach past the edges, and one wholly outside
        // leaves the loops empty. The box must enclose the whole shape, since coverage outside it
        // is never asked for.
        const int ax = std::max(0, static_cast<int>(std::floor(x0)));
        const int ay = std::max(0, static_cast<int>(std::floor(y0)));
        const int bx = std::min(kWidth - 1, static_cast<int>(std::ceil(x1)));
        const int by = std::min(kHeight - 1, static_cast<int>(std::ceil(y1)));
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x) {
                // Coverage is sampled at the pixel's centre, hence the 0.5. Clamping lets a shape
                // return values outside 0..1.
                const float a = std::clamp(
                    shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
                if (a > 0.0f)
                    At(x, y) = Mix(At(x, y), colour, a);
            }
    }

    void Disc(float cx, float cy, float r, Colour colour, float alpha = 1.0f)
    {
        // The box is one pixel larger than the radius to leave room for the soft rim.
        Paint(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, colour, [=](float x, float y) {
            // The edge fades over one pixel. With r = 10, a distance of 9.5 gives full coverage,
            // 10 gives half and 10.5 gives none.
            return alpha * std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
        });
    }

    // A soft glow that fades out at radius r.
    void Glow(float cx, float cy, float r, Colour colour, float alpha)
    {
        Paint(cx - r, cy - r, cx + r, cy + r, colour, [=](float x, float y) {
            // The distance is measured as a share of r, so r must be above zero. The squared
            // falloff leaves a quarter of alpha at half the radius.
            const float d = std::hypot(x - cx, y - cy) / r;
            return d < 1.0f ? alpha * (1.0f - d) * (1.0f - d) : 0.0f;
        });
    }

    void Ring(float cx, float cy, float r, float width, Colour colour, float alpha = 1.0f)
    {
        // The stroke is centred on r, reaching width / 2 to either side; the box allows a full
        // width so that the soft edges fit.
        Paint(cx - r - width, cy - r - width, cx + r + width, cy + r + width, colour,
              [=](float x, float y) {
                  const float d = std::fabs(std::hypot(x - cx, y - cy) - r);
                  return alpha * std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
              });
    }

    void Line(float x0, float y0, float x1, float y1, float width, Colour colour,
              float alpha = 1.0f)
    {
        const float dx = x1 - x0, dy = y1 - y0;
        // The lower limit avoids a division by zero when both ends coincide; the line then becomes
        // a dot.
        const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
        Paint(std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width,
              std::max(y0, y1) + width, colour, [=](float x, float y) {
                  // t is the nearest point along the segment, 0 at the start and 1 at the end.
                  // Clamping it measures pixels beyond an end from that end, which gives the line
                  // round caps.
                  const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0f, 1.0f);
                  const float d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
                  return alpha * std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
              });
    }

    // The curve y = f(x) across [xa, xb], drawn as short segments.
    void Curve(float xa, float xb, const std::function<float(float)>& f, float width, Colour colour,
               float alpha = 1.0f)
    {
        // The last segment may run past xb, so f must also be valid there: from 0 to 640 the final
        // step starts at 639 and ends at 642.
        for (float x = xa; x < xb; x += 3.0f)
            Line(x, f(x), x + 3.0f, f(x + 3.0f), width, colour, alpha);
    }

    void Rect(float x0, float y0, float x1, float y1, Colour colour, float alpha = 1.0f)
    {
        // The edges are hard and half-open, so rectangles that share an edge neither overlap nor
        // leave a gap. From x0 = 120 to x1 = 320, columns 120 to 319 are filled.
        Paint(x0, y0, x1, y1, colour, [=](float x, float y) {
            return x >= x0 && x < x1 && y >= y0 && y < y1 ? alpha : 0.0f;
        });
    }

    // The area below y = f(x), filled.
    void FillBelow(const std::function<float(float)>& f, Colour colour)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // y grows downwards, so the area below the curve has the larger y. f is called for
                // every pixel of the canvas, not once per column.
                const float edge = f(static_cast<float>(x) + 0.5f);
                // The edge row is blended by how far the curve cuts into it: an edge at 150 fills
                // row 150 fully, while one at 150.5 fills it by half.
                const float a = std::clamp(static_cast<float>(y) + 0.5f - edge + 0.5f, 0.0f, 1.0f);
                if (a > 0.0f)
                    At(x, y) = Mix(At(x, y), colour, a);
            }
    }

    // Darkens a 300 × 150 panel where the host's legend box sits for
    // `position` (the table's 1 to 8; anything else is bottom right), with
    // a soft edge, so the legend reads on any picture.
    void LegendPanel(int position)
    {
        constexpr float kPanelW = 300.0f, kPanelH = 150.0f, kMargin = 10.0f;
        // Positions count along the rows from the top left, three to a row. Position 6 is right
        // and middle, which puts the panel's corner at (330, 165); position 7 is left and bottom,
        // at (10, 320).
        const int column = position == 1 || position == 4 || position == 7   ? 0
                           : position == 2 || position == 5 || position == 8 ? 1
                                                                             : 2;
        const int row = position >= 1 && position <= 3 ? 0 : position >= 4 && position <= 6 ? 1 : 2;
        const float x0 = column == 0   ? kMargin
                         : column == 1 ? (kWidth - kPanelW) / 2
                                       : kWidth - kPanelW - kMargin;
        const float y0 = row == 0   ? kMargin
                         : row == 1 ? (kHeight - kPanelH) / 2
                                    : kHeight - kPanelH - kMargin;
        constexpr float kFeather = 40.0f;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Distance to the panel along x, zero between its left and right edges; dy does
                // the same along y. Together they give zero inside the panel and rounded corners
                // outside it.
                const float dx = std::max(
                    {x0 - static_cast<float>(x), static_cast<float>(x) - (x0 + kPanelW), 0.0f});
                const float dy = std::max(
                    {y0 - static_cast<float>(y), static_cast<float>(y) - (y0 + kPanelH), 0.0f});
                const float outside = std::hypot(dx, dy);
                // Inside the panel 16 % of the brightness remains, rising to all of it 40 pixels
                // away; at 20 pixels the factor is 0.58. The pixels are scaled in place, so a
                // second call would darken them again.
                const float keep = 0.16f + 0.84f * std::clamp(outside / kFeather, 0.0f, 1.0f);
                Colour& c = At(x, y);
                c = {c.r * keep, c.g * keep, c.b * keep};
            }
    }

    // Returns false when the file cannot be opened or closed. Errors found by the JPEG library go
    // to its standard handler instead, which prints a message and ends the program.
    bool WriteJpeg(const std::string& path) const
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr jerr{};
        // The error handler must be in place before jpeg_create_compress, which may already report
        // through it.
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first. The quality comes
        // afterwards, because the defaults would overwrite its tables.
        jpeg_set_defaults(&cinfo); // baseline, sequential
        jpeg_set_quality(&cinfo, 92, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<JSAMPLE> row(static_cast<std::size_t>(kWidth) * 3);
        // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its
        // own and ends after row 479.
        while (cinfo.next_scanline < cinfo.image_height) {
            for (int x = 0; x < kWidth; ++x) {
                const Colour& c = pixels[cinfo.next_scanline * kWidth + static_cast<unsigned>(x)];
                row[static_cast<std::size_t>(x) * 3] = ToByte(c.r);
                row[static_cast<std::size_t>(x) * 3 + 1] = ToByte(c.g);
                row[static_cast<std::size_t>(x) * 3 + 2] = ToByte(c.b);
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        // Finishing writes out what the library still buffers, so it must come before the file is
        // closed.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        // Buffered data may reach the disk only on closing, so a full disk can show up here first.
        return std::fclose(file) == 0;
    }

private:
    static JSAMPLE ToByte(float v)
    {
        // Rounds to the nearest step: 0.5 becomes 127.5 and then 128. The clamp prevents values
        // outside 0..1 from wrapping around in the byte.
        return static_cast<JSAMPLE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    // Pixels lie row by row from the top left. There is no range check, so callers keep x within
    // 0..639 and y within 0..479.
    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
    const Colour& At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y * kWidth + x)];
    }

    std::vector<Colour> pixels;
};

// Evolutionary vocoders: generations of creatures (left to right) that grow
// bands of resonance as they are selected.
void DrawEvolution(Canvas& c)
{
    c.VerticalGradient(Rgb(6, 30, 34), Rgb(2, 8, 14));
    Random rnd(11);
    for (int generation = 0; generation < 6; ++generation) {
        const float x = 60.0f + generation * 95.0f;
        // Whole-number division thins the columns in pairs: 5, 5, 4, 4, 3, 3 members.
        const int members = 5 - generation / 2;
        for (int m = 0; m < members; ++m) {
            const float y = 80.0f + m * 70.0f + rnd.Between(-10, 10);
            const float r = 10.0f + generation * 3.5f;
            c.Glow(x, y, r * 3.0f, Rgb(30, 255, 140), 0.25f);
            c.Disc(x, y, r, Rgb(40, 170, 120));
            // The first generation has no rings, and each later one gains one more, up to five.
            for (int ring = 1; ring <= generation; ++ring)
                c.Ring(x, y, r + ring * 5.0f, 1.5f, Rgb(90, 255, 180), 0.6f);
            // Links lead to the next column, so the last generation has none. The remainder keeps
            // the target on a row that the next generation still has: of five members, m = 4 links
            // back to row 0. The target ignores the random shift of that creature.
            if (generation < 5)
                c.Line(x + r, y, x + 95.0f - r, 80.0f + (m % std::max(1, members - 1)) * 70.0f,
                       1.5f, Rgb(60, 140, 110), 0.5f);
        }
    }
}

// Motors: a spinning rotor with grains flung around it.
void DrawMotor(Canvas& c)
{
    c.VerticalGradient(Rgb(40, 40, 46), Rgb(12, 12, 16));
    const float cx = 400, cy = 260;
    c.Glow(cx, cy, 230, Rgb(255, 160, 60), 0.25f);
    for (int tooth = 0; tooth < 16; ++tooth) {
        const float a = tooth * 2 * kPi / 16;
        // Each tooth starts at radius 90, inside the disc of radius 100 painted next, which hides
        // the inner ends.
        c.Line(cx + std::cos(a) * 90, cy + std::sin(a) * 90, cx + std::cos(a) * 125,
               cy + std::sin(a) * 125, 22, Rgb(170, 170, 180));
    }
    c.Disc(cx, cy, 100, Rgb(150, 150, 160));
    c.Disc(cx, cy, 40, Rgb(60, 60, 70));
    Random rnd(3);
    for (int g = 0; g < 220; ++g) {
        // The angle is drawn before the radius; swapping them would scatter the grains
        // differently.
        const float a = rnd.Between(0, 2 * kPi), r = rnd.Between(140, 230);
        const float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r * 0.85f;
        // (-sin a, cos a) is the direction of travel around the circle, so each streak follows its
        // orbit. The 12 against 14 roughly matches the orbit's flattening by 0.85.
        c.Line(x, y, x - std::sin(a) * 14, y + std::cos(a) * 12, 2.0f, Rgb(255, 200, 120), 0.7f);
    }
}

// Sea spray: waves rolling in towards the shore, spray flying off their
// crests.
void DrawSea(Canvas& c)
{
    c.VerticalGradient(Rgb(120, 170, 210), Rgb(230, 240, 245));
    c.FillBelow([](float) { return 150.0f; }, Rgb(30, 80, 130));
    Random rnd(5);
    // Waves go from back to front. Each fills everything below its crest and so covers the lower
    // parts of the waves before it, while height and swell grow towards the viewer.
    for (int w = 0; w < 7; ++w) {
        const float base = 170.0f + w * 45.0f;
        const float amp = 6.0f + w * 3.0f;
        // Shifts each wave sideways so that the crests do not line up.
        const float phase = w * 1.7f;
        auto crest = [=](float x) { return base + amp * std::sin(x * 0.02f + phase); };
        c.FillBelow(crest, Mix(Rgb(30, 90, 140), Rgb(10, 40, 80), w / 7.0f));
        c.Curve(0, kWidth, crest, 3.0f, Rgb(230, 245, 255), 0.8f);
        for (int s = 0; s < 40; ++s) {
            const float x = rnd.Between(0, kWidth);
            c.Disc(x, crest(x) - rnd.Between(2, 20), rnd.Between(1, 2.5f), Rgb(255, 255, 255),
                   0.8f);
        }
    }
    // The beach comes last, over the front wave. Its edge rises from y = 440 at the left to 408 at
    // the right.
    c.FillBelow([](float x) { return 440.0f - x * 0.05f; }, Rgb(194, 170, 120));
}

// Koto: thirteen strings over a wooden body, each on its bridge.
void DrawKoto(Canvas& c)
{
    c.VerticalGradient(Rgb(40, 20, 10), Rgb(15, 8, 4));
    // The body is a slanted band that drops 0.15 per pixel: its top edge runs from y = 60 to 150
    // and its bottom edge from 330 to 420. The strings drop the same 90 pixels over the same 600,
    // so they stay parallel to it.
    c.Paint(20, 60, 620, 420, Rgb(150, 90, 45), [](float x, float y) {
        return y > 60 + (x - 20) * 0.15f && y < 330 + (x - 20) * 0.15f ? 1.0f : 0.0f;
    });
    for (int s = 0; s < 13; ++s) {
        const float y0 = 80 + s * 19.0f, y1 = y0 + 90.0f;
        c.Line(20, y0, 620, y1, 2.0f, Rgb(250, 240, 210));
        const float bx = 200 + (s % 5) * 60.0f + s * 12.0f;
        // The string's height at the bridge, from the same slope: for s = 0, bx is 200 and by is
        // 80 + 27 = 107. The two strokes below meet just above it.
        const float by = y0 + (bx - 20) * 0.15f;
        c.Line(bx - 8, by + 7, bx, by - 2, 3.0f, Rgb(255, 250, 230));
        c.Line(bx, by - 2, bx + 8, by + 7, 3.0f, Rgb(255, 250, 230));
    }
    // A plucked string's swing, dying away to the right: 12 pixels at x = 300 and about 1 at x =
    // 600.
    c.Curve(
        300, 600,
        [](float x) { return 200 + 12 * std::sin(x * 0.2f) * std::exp(-(x - 300) / 120); }, 2.0f,
        Rgb(255, 220, 120), 0.8f);
}

// The Cretaceous: a volcano under a stormy night, lightning, ferns.
void DrawCretaceous(Canvas& c)
{
    c.VerticalGradient(Rgb(60, 40, 90), Rgb(20, 10, 20));
    // The glow is painted before the mountain, which then hides its lower part.
    c.Glow(470, 200, 200, Rgb(255, 90, 30), 0.5f);
    c.FillBelow(
        [](float x) {
            // The flanks fall away on both sides of x = 470. The extra 10 within 30 pixels of the
            // middle sinks the crater: the edge is at 230 in the centre instead of 220.
            return 220 + std::fabs(x - 470) * 0.9f + (std::fabs(x - 470) < 30 ? 10 : 0);
        },
        Rgb(30, 20, 25));
    c.Line(180, 20, 230, 120, 5, Rgb(255, 255, 220));
    c.Line(230, 120, 205, 130, 5, Rgb(255, 255, 220));
    c.Line(205, 130, 260, 250, 4, Rgb(255, 255, 220));
    c.Glow(220, 130, 120, Rgb(200, 200, 255), 0.35f);
    for (int f = 0; f < 6; ++f) {
        const float x = 60 + f * 110.0f, y = 480;
        for (int leaf = -3; leaf <= 3; ++leaf) {
            // Minus a quarter of a turn points straight up, as y grows downwards. The seven leaves
            // fan out to about 60 degrees on either side.
            const float a = -kPi / 2 + leaf * 0.35f;
            c.Line(x, y, x + std::cos(a) * 120, y + std::sin(a) * 150, 6, Rgb(20, 60, 30));
        }
    }
}

// Echo scratch: calls bouncing between mountains, echo rings fading out.
void DrawEcho(Canvas& c)
{
    c.VerticalGradient(Rgb(250, 190, 120), Rgb(90, 60, 110));
    // A bell-shaped hill with its peak at y = 180, just above the centre of the echo rings. The
    // quotient is negative left of the peak, which pow accepts because the exponent is a whole
    // number.
    c.FillBelow([](float x) { return 300 - 120 * std::exp(-std::pow((x - 180) / 110, 2.0f)); },
                Rgb(60, 50, 80));
    c.FillBelow([](float x) { return 330 - 180 * std::exp(-std::pow((x - 520) / 150, 2.0f)); },
                Rgb(35, 30, 55));
    // Each echo is wider, thinner and fainter: the radius goes from 30 to 300 and alpha from 0.8
    // to 0.2. The foreground painted afterwards covers the rings below y = 400.
    for (int e = 0; e < 7; ++e)
        c.Ring(180, 190, 30.0f + e * 45.0f, 4.0f - e * 0.4f, Rgb(255, 255, 255), 0.8f - e * 0.1f);
    c.FillBelow([](float) { return 400.0f; }, Rgb(25, 20, 40));
}

// Resonating box: a wooden box whose inside rings, sound spreading out.
void DrawBox(Canvas& c)
{
    c.VerticalGradient(Rgb(50, 30, 20), Rgb(15, 10, 8));
    c.Paint(80, 120, 360, 400, Rgb(170, 110, 60),
            [](float x, float y) { return x > 80 && x < 340 && y > 150 && y < 400 ? 1.0f : 0.0f; });
    // The lid is a slanted strip that shifts right by half a pixel per row upwards. At y = 150 it
    // meets the front face from 80 to 340, and at y = 110 it spans 100 to 360.
    c.Paint(80, 110, 380, 160, Rgb(200, 140, 80), [](float x, float y) {
        return y > 110 && y < 150 && x > 80 + (150 - y) * 0.5f && x < 340 + (150 - y) * 0.5f ? 1.0f
                                                                                             : 0.0f;
    });
    c.Disc(210, 270, 50, Rgb(30, 15, 8));
    for (int w = 0; w < 6; ++w)
        c.Curve(
            90, 330,
            [=](float x) {
                // Six vibration lines, 30 pixels apart, each shifted in phase. The swing shrinks
                // from 10 pixels at the left to about 3 at the right.
                return 210 + w * 30 + 10 * std::sin(x * 0.08f + w) * std::exp(-(x - 90) / 200);
            },
            2.0f, Rgb(255, 220, 150), 0.7f);
    for (int e = 1; e < 6; ++e)
        c.Ring(210, 270, 60.0f + e * 35.0f, 3.0f, Rgb(255, 200, 120), 0.5f - e * 0.07f);
}

// Evolutionary theremin: an antenna and a hand, the pitch field around it.
void DrawTheremin(Canvas& c)
{
    c.VerticalGradient(Rgb(20, 10, 40), Rgb(5, 5, 15));
    c.Rect(120, 360, 320, 400, Rgb(120, 80, 50));
    c.Line(290, 360, 290, 60, 6, Rgb(220, 220, 230));
    c.Ring(150, 330, 40, 5, Rgb(220, 220, 230));
    // The field rings go under the hand, which is painted after them, and fade from alpha 0.54 to
    // 0.12.
    for (int f = 1; f < 9; ++f)
        c.Ring(290, 200, f * 22.0f, 2.0f, Rgb(160, 120, 255), 0.6f - f * 0.06f);
    c.Disc(170, 180, 28, Rgb(230, 190, 160));
    // The fingers start 12 pixels apart and end 14 apart, so they spread slightly towards the
    // antenna.
    for (int finger = 0; finger < 4; ++finger)
        c.Line(185, 160 + finger * 12.0f, 225, 150 + finger * 14.0f, 9, Rgb(230, 190, 160));
}

// Vocoders: a voice's spectrum in bands, each band a column of light.
void DrawVocoder(Canvas& c)
{
    c.VerticalGradient(Rgb(10, 10, 30), Rgb(0, 0, 0));
    for (int band = 0; band < 20; ++band) {
        const float x = 30 + band * 29.0f;
        // The product of sine and cosine stays within 1, so h lies between 60 and 300 and the
        // colour blend below never passes 1.
        const float h = 60 + 240 * std::fabs(std::sin(band * 0.7f) * std::cos(band * 0.23f));
        // Blocks 7 high, 10 apart, from the column's top down: band 0 has h = 60 and gets six, at
        // y = 340 to 390. The colour depends on height alone, so it matches across the columns.
        for (float y = 400 - h; y < 400; y += 10)
            c.Rect(x, y, x + 22, y + 7,
                   Mix(Rgb(60, 200, 255), Rgb(255, 80, 200), (400 - y) / 300.0f));
    }
    c.Curve(
        0, kWidth, [](float x) { return 90 + 30 * std::sin(x * 0.05f) * std::sin(x * 0.011f); }, 3,
        Rgb(255, 255, 255), 0.9f);
}

// Delay forest: a tree and its echoes, fainter and further.
void DrawForest(Canvas& c)
{
    c.VerticalGradient(Rgb(20, 50, 40), Rgb(5, 15, 10));
    // Counts down so that the furthest, faintest tree is painted first and nearer ones cover it.
    for (int echo = 5; echo >= 0; --echo) {
        const float x = 90 + echo * 85.0f, scale = 1.0f - echo * 0.1f;
        // Fades towards the colour at the top of the background; the furthest tree is 5/6 of the
        // way there, so it stays visible.
        const Colour leaf = Mix(Rgb(60, 200, 90), Rgb(20, 50, 40), echo / 6.0f);
        c.Rect(x - 8 * scale, 420 - 120 * scale, x + 8 * scale, 420,
               Mix(Rgb(110, 70, 40), Rgb(20, 50, 40), echo / 6.0f));
        for (int layer = 0; layer < 3; ++layer) {
            // Three overlapping triangles: at full scale they span 90 to 220, 150 to 280 and 210
            // to 340, leaving the trunk bare below. Their half-width reaches 78 at most, within
            // the 90 allowed by the box.
            const float top = 420 - (330 - layer * 60) * scale, bottom = top + 130 * scale;
            c.Paint(x - 90, top, x + 90, bottom, leaf, [=](float px, float py) {
                return py > top && py < bottom && std::fabs(px - x) < (py - top) * 0.6f ? 1.0f
                                                                                        : 0.0f;
            });
        }
    }
    c.FillBelow([](float) { return 420.0f; }, Rgb(15, 30, 20));
}

// Rhythmic delays: a bar of beats as blocks, each echoed in fading copies.
void DrawRhythm(Canvas& c)
{
    c.VerticalGradient(Rgb(30, 10, 40), Rgb(5, 0, 10));
    const int pattern[4][8] = {{1, 0, 0, 0, 1, 0, 0, 1},
                               {0, 0, 0, 1, 0, 1, 0, 1},
                               {0, 0, 1, 0, 0, 0, 1, 0},
                               {0, 1, 0, 0, 1, 0, 0, 0}};
    const Colour colours[4] = {Rgb(255, 90, 90), Rgb(255, 200, 60), Rgb(80, 220, 120),
                               Rgb(90, 160, 255)};
    for (int band = 0; band < 4; ++band)
        for (int step = 0; step < 8; ++step) {
            const float x = 20 + step * 40.0f, y = 90 + band * 80.0f;
            c.Rect(x, y, x + 32, y + 50, Rgb(50, 40, 60));
            // The copies run from faintest to strongest, so the solid block ends up on top. The
            // furthest lies 18 pixels right and 12 up at alpha 0.25. The next step's cell is
            // painted later and covers what reaches into it.
            if (pattern[band][step] != 0)
                for (int echo = 3; echo >= 0; --echo)
                    c.Rect(x + echo * 6.0f, y - echo * 4.0f, x + 32 + echo * 6.0f,
                           y + 50 - echo * 4.0f, colours[band], 1.0f - echo * 0.25f);
        }
}

// Bubbly delay: bubbles rising, stirred in the middle.
void DrawBubbles(Canvas& c)
{
    c.VerticalGradient(Rgb(20, 60, 110), Rgb(5, 15, 40));
    Random rnd(19);
    for (int b = 0; b < 70; ++b) {
        // Position and radius are drawn in this order for every bubble, which keeps the picture
        // repeatable.
        const float x = rnd.Between(20, 360), y = rnd.Between(20, 460), r = rnd.Between(4, 30);
        c.Disc(x, y, r, Rgb(120, 190, 255), 0.18f);
        c.Ring(x, y, r, 2.0f, Rgb(200, 235, 255), 0.8f);
        // The highlight sits up and to the left, and its far edge is about 0.7 r from the centre,
        // so it stays inside the bubble at any size.
        c.Disc(x - r * 0.35f, y - r * 0.35f, r * 0.2f, Rgb(255, 255, 255), 0.8f);
    }
    c.Curve(
        120, 300, [](float x) { return 240 + 40 * std::sin(x * 0.05f); }, 3, Rgb(255, 255, 255),
        0.4f);
}

// One output file: its name without a folder, the function that paints it on a fresh canvas, and
// the position handed to LegendPanel, where 9 means bottom right.
struct Picture {
    const char* file;
    void (*draw)(Canvas&);
    int legendPosition;
};

// The files the effect table names, with their legends' positions.
constexpr std::array<Picture, 12> kPictures = {{
    {"SHINKA1.JPEG", DrawEvolution, 9},
    {"STRANGE_MOTOR1.JPEG", DrawMotor, 1},
    {"WAVE1.JPEG", DrawSea, 7},
    {"STRING1.JPEG", DrawKoto, 7},
    {"CRETA.JPEG", DrawCretaceous, 7},
    {"YAMABIKO.JPEG", DrawEcho, 6},
    {"CONVOLVER.JPEG", DrawBox, 6},
    {"EVO_THEREMIN.JPEG", DrawTheremin, 6},
    {"VOCORDER.JPEG", DrawVocoder, 9},
    {"DELAY_MORI.JPEG", DrawForest, 6},
    {"RHYTHM_DELAY.JPEG", DrawRhythm, 6},
    {"GRANULAR1.JPEG", DrawBubbles, 6},
}};

} // namespace

// Returns 0 when every picture is written, 2 for a wrong argument count and 1 at the first file
// that fails. Pictures written before a failure stay in the folder, and existing files of the same
// names are replaced.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawEffectPictures FOLDER\n");
        return 2;
    }
    for (const Picture& picture : kPictures) {
        Canvas canvas;
        picture.draw(canvas);
        // Must follow the drawing, as it darkens the pixels already there.
        canvas.LegendPanel(picture.legendPosition);
        const std::string path = std::string(argv[1]) + "/" + picture.file;
        if (!canvas.WriteJpeg(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
