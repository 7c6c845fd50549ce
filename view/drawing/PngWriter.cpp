/*
 * Draws a picture scene into a cairo image in memory and encodes it as PNG bytes. RenderPng takes
 * the scene from SceneOf and paints in layers, each over the last: white ground, edges, nodes,
 * labels, legend. Plain one-pixel edges are blended straight into the image's memory, and the rest
 * goes through one cairo context, whose line width, dashes and font carry over from one step to
 * the next. A stop check is asked along the way, and what it raises ends the drawing.
 */
#include "view/drawing/PngWriter.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "view/drawing/PictureScene.h"

namespace orbitrelle {

namespace {

// The fractions, 0 to 1, go to cairo and the bytes to TPixels. The bytes stay 0 until WithBytes
// fills them, so a colour straight from ColourOf must not be blended.
struct TRgb {
    double R = 0, G = 0, B = 0;
    std::int32_t R8 = 0, G8 = 0, B8 = 0;  // the same in bytes
};

// Rounds to the nearest byte: 0.5 gives 127.5 and so 128.
TRgb WithBytes(TRgb rgb) {
    rgb.R8 = static_cast<std::int32_t>(std::lround(rgb.R * 255));
    rgb.G8 = static_cast<std::int32_t>(std::lround(rgb.G * 255));
    rgb.B8 = static_cast<std::int32_t>(std::lround(rgb.B * 255));
    return rgb;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For "#rrggbb" channel c has its digits at 1 + 2c and 2 + 2c. For "#rgb" the one digit at 1 + c
// serves as both, so "a" becomes aa, 170 of 255. A character that is no hex digit makes the whole
// colour black.
TRgb ColourOf(std::string_view text) {
    if (text.starts_with('#') && (text.size() == 7 || text.size() == 4)) {
        const bool shorter = text.size() == 4;
        std::array<double, 3> channels{};
        for (std::size_t c = 0; c < 3; ++c) {
            const int high = HexDigit(text[1 + (shorter ? c : 2 * c)]);
            const int low = HexDigit(text[shorter ? 1 + c : 2 + 2 * c]);
            if (high < 0 || low < 0) return {};
            channels[c] = (high * 16 + low) / 255.0;
        }
        return {channels[0], channels[1], channels[2]};
    }
    static const struct {
        std::string_view Name;
        TRgb Colour;
    } kNames[] = {{"white", {1, 1, 1}},      {"red", {1, 0, 0}},       {"green", {0, 0.5, 0}},
                  {"blue", {0, 0, 1}},       {"yellow", {1, 1, 0}},    {"grey", {0.5, 0.5, 0.5}},
                  {"gray", {0.5, 0.5, 0.5}}, {"orange", {1, 0.65, 0}}, {"purple", {0.5, 0, 0.5}}};
    for (const auto& named : kNames) {
        if (named.Name == text) return named.Colour;
    }
    // Also the way "black" itself is answered, as it has no entry in the table.
    return {};
}

// Lets a unique_ptr give back cairo's reference on each way out of RenderPng, also when the stop
// check raises.
struct TSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct TContextDeleter {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};

// The source set here stays in the context for later fills and strokes until another replaces it.
void SetColour(cairo_t* g, std::string_view colour, double alpha = 1) {
    const TRgb rgb = ColourOf(colour);
    cairo_set_source_rgba(g, rgb.R, rgb.G, rgb.B, alpha);
}

// Only these two spellings give dashes; other text gives a solid line. The pattern stays set for
// later strokes, so each call sets or clears it.
void SetDashes(cairo_t* g, std::string_view dashes) {
    if (dashes == "1 3") {
        const double pattern[] = {1, 3};
        cairo_set_dash(g, pattern, 2, 0);
    } else if (dashes == "5 3") {
        const double pattern[] = {5, 3};
        cairo_set_dash(g, pattern, 2, 0);
    } else {
        cairo_set_dash(g, nullptr, 0, 0);
    }
}

// Adds the outline to the path without drawing it. Shapes other than Square come out as circles.
void ShapePath(cairo_t* g, SceneShape shape, double x, double y, double r) {
    if (shape == SceneShape::Square) {
        cairo_rectangle(g, x - r, y - r, 2 * r, 2 * r);
    } else {
        // Without a new sub-path the arc would be joined by a line to the current point, which a
        // text drawn before it leaves set.
        cairo_new_sub_path(g);
        cairo_arc(g, x, y, r, 0, 2 * M_PI);
    }
}

// Strokes with the line width the caller has set.
void DrawShape(cairo_t* g, SceneShape shape, double x, double y, double r, std::string_view fill) {
    ShapePath(g, shape, x, y, r);
    SetColour(g, fill);
    // Keeps the path, so that the stroke below outlines the same shape; the stroke then clears it.
    cairo_fill_preserve(g);
    cairo_set_source_rgba(g, 0.23, 0.25, 0.28, 0.75);
    cairo_stroke(g);
}

// A hairline straight into the pixels, antialiased by how much of each pixel it covers (after
// Xiaolin Wu): cairo's stroke composites a mask per line, which at a million edges takes minutes.
class TPixels {
  public:
    // Borrows the surface's memory, so the surface must outlive this object. It must be an image
    // surface of 32 bits a pixel, flushed before the first line and marked dirty after the last.
    explicit TPixels(cairo_surface_t* surface)
        : FData(cairo_image_surface_get_data(surface)),
          FStride(cairo_image_surface_get_stride(surface)),
          FWidth(cairo_image_surface_get_width(surface)),
          FHeight(cairo_image_surface_get_height(surface)) {}

    // Steps along the longer axis a pixel at a time and splits alpha between the two pixels
    // nearest the line on the other axis.
    void Line(double x0, double y0, double x1, double y1, const TRgb& colour, double alpha) {
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        // With the axes swapped the slope stays within -1 to 1, so neighbouring steps leave no gap
        // in a steep line.
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        // The loop counts upwards, so the end with the smaller x has to come first.
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double dx = x1 - x0;
        // As dx is the longer side by now, a dx near 0 means that both ends meet: the line is a
        // dot, and the division is avoided.
        const double gradient = dx < 1e-9 ? 0 : (y1 - y0) / dx;
        const auto first = static_cast<long>(std::floor(x0 + 0.5));
        const auto last = static_cast<long>(std::floor(x1 + 0.5));
        // Moves y from the true end to the first whole column: from x0 = 2.7, y0 = 5 at gradient
        // 0.5, the first column is 3 and y there 5.15.
        double y = y0 + gradient * (static_cast<double>(first) - x0);
        for (long x = first; x <= last; ++x, y += gradient) {
            const double below = std::floor(y);
            // At y = 5.25 row 5 gets 75% of alpha and row 6 gets 25%.
            const double share = y - below;
            const auto row = static_cast<long>(below);
            // Here x counts rows and row is a column, so the arguments change places back.
            if (steep) {
                Blend(row, x, colour, alpha * (1 - share));
                Blend(row + 1, x, colour, alpha * share);
            } else {
                Blend(x, row, colour, alpha * (1 - share));
                Blend(x, row + 1, colour, alpha * share);
            }
        }
    }

  private:
    // In integers: a channel moves towards the colour's by alpha in 256ths.
    void Blend(long x, long y, const TRgb& colour, double alpha) {
        // Line may ask for a pixel past the edge, such as row + 1 on the last row, and this drops
        // it.
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
        // The stride is in bytes and so is added before the cast; x counts whole pixels and is
        // added after it.
        auto* pixel = reinterpret_cast<std::uint32_t*>(FData + y * FStride) + x;
        // Alpha 1 gives 256, which puts the channel exactly at the colour's; below 1/256 the
        // weight is 0 and the pixel stays as it was.
        const auto weight = static_cast<std::int32_t>(alpha * 256);
        const auto mix = [&](int shift, std::int32_t to) {
            const auto from = static_cast<std::int32_t>((*pixel >> shift) & 0xFF);
            // The shift rounds down, for negative steps too: from 255 to 0 at weight 128 the step
            // is -127.5, taken as -128, which leaves 127.
            return static_cast<std::uint32_t>(from + (((to - from) * weight) >> 8)) << shift;
        };
        *pixel = mix(16, colour.R8) | mix(8, colour.G8) | mix(0, colour.B8);
    }

    unsigned char* FData;
    // Bytes from one row to the next, as cairo gives it, which may be more than the pixels of a
    // row take.
    long FStride;
    long FWidth;
    long FHeight;
};

// Hairlines go straight into the pixels; the few wider or dashed lines through cairo.
// Lines drawn between two calls of the stop check: long ones take a while each.
constexpr std::size_t kLinesBetweenChecks = 1024;

// Counts only when there is a check to call, and calls it at the 1024th line, the 2048th and so
// on. An exception from it passes on to the caller.
void CheckEvery(std::size_t& count, const std::function<void()>& stopIfAsked) {
    if (stopIfAsked && ++count % kLinesBetweenChecks == 0) stopIfAsked();
}

// Goes over the edges twice, so the wide and dashed ones lie over the hairlines whatever their
// order in the scene. Both passes count the edges they skip towards the stop check too.
void DrawEdges(cairo_surface_t* surface, cairo_t* g, const TPictureScene& scene,
               const std::function<void()>& stopIfAsked) {
    // Finishes what cairo still has to draw, such as the white ground, before the memory is
    // changed behind its back.
    cairo_surface_flush(surface);
    TPixels pixels(surface);
    std::string_view lastColour;
    TRgb colour;
    std::size_t drawn = 0;
    for (const TSceneEdge& edge : scene.Edges) {
        CheckEvery(drawn, stopIfAsked);
        if (edge.Width != 1 || !edge.Dashes.empty()) continue;
        // Neighbouring edges often share a colour, so the text is parsed again only when it
        // changes.
        if (edge.Colour != lastColour) {
            colour = WithBytes(ColourOf(edge.Colour));
            lastColour = edge.Colour;
        }
        pixels.Line(edge.X1, edge.Y1, edge.X2, edge.Y2, colour,
                    scene.Opacity[static_cast<std::size_t>(edge.Kind)]);
    }
    // Tells cairo that the pixels have changed, which it needs to know before it draws on the
    // surface again.
    cairo_surface_mark_dirty(surface);
    cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
    for (const TSceneEdge& edge : scene.Edges) {
        CheckEvery(drawn, stopIfAsked);
        // The exact opposite of the first pass's test; the two must change together, or an edge is
        // drawn twice or not at all.
        if (edge.Width == 1 && edge.Dashes.empty()) continue;
        SetColour(g, edge.Colour, scene.Opacity[static_cast<std::size_t>(edge.Kind)]);
        // A document may ask for any width; wider than the picture draws the same.
        cairo_set_line_width(g, std::min(edge.Width, 4 * kMostDrawingPixels));
        SetDashes(g, edge.Dashes);
        cairo_move_to(g, edge.X1, edge.Y1);
        cairo_line_to(g, edge.X2, edge.Y2);
        cairo_stroke(g);
    }
    // Node outlines and legend lines are stroked with the same context and would come out dashed.
    cairo_set_dash(g, nullptr, 0, 0);
}

// Uses the font and size already selected in the context.
void DrawText(cairo_t* g, double x, double y, std::string_view text, bool halo) {
    // Cairo's text calls need a terminating zero, which a string_view does not promise.
    const std::string zeroEnded(text);
    cairo_text_extents_t extents;
    // Measures a fixed pair of letters, not the text, so that the baseline does not shift with the
    // letters a label happens to have. With a height of 10 and a y_bearing of -8 the baseline is y
    // + 3, and the letters reach from y - 5 to y + 5.
    cairo_text_extents(g, "Xg", &extents);
    // The middle of the letters on y, as SVG's central baseline puts it.
    const double baseline = y - extents.y_bearing / 2 - (extents.height + extents.y_bearing) / 2;
    cairo_move_to(g, x, baseline);
    // Half of the 3-pixel stroke falls outside the letters and shows as a white rim; the dark text
    // drawn next covers the inner half.
    if (halo) {
        cairo_text_path(g, zeroEnded.c_str());
        cairo_set_source_rgba(g, 1, 1, 1, 0.9);
        cairo_set_line_width(g, 3);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(g);
        // The stroke cleared the path and its current point, without which the text would start at
        // the origin.
        cairo_move_to(g, x, baseline);
    }
    cairo_set_source_rgb(g, 0x1f / 255.0, 0x23 / 255.0, 0x28 / 255.0);
    cairo_show_text(g, zeroEnded.c_str());
}

// The PNG's bytes as cairo writes them, the stop check asked between pieces; what it raises
// cannot pass through cairo, so it is kept to be raised again after.
struct TPngOutput {
    std::string Bytes;
    // A reference to the check RenderPng was given, which must live until the writing ends.
    const std::function<void()>& StopIfAsked;
    // Null unless the check has raised.
    std::exception_ptr Stopped;
};

cairo_status_t Append(void* output, const unsigned char* data, unsigned int length) {
    auto& out = *static_cast<TPngOutput*>(output);
    if (out.StopIfAsked) {
        try {
            out.StopIfAsked();
        } catch (...) {
            out.Stopped = std::current_exception();
            // Makes cairo give up the writing; RenderPng tells this from a real failure by
            // Stopped.
            return CAIRO_STATUS_WRITE_ERROR;
        }
    }
    out.Bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string RenderPng(const ViewGraph& graph, const GraphPlacement& placement,
                      const std::function<void()>& stopIfAsked, double mostPixels) {
    const TPictureScene scene = SceneOf(graph, placement, mostPixels);
    // Sizes are rounded up to whole pixels, so that a fraction at the right or bottom is not cut
    // off.
    const std::unique_ptr<cairo_surface_t, TSurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(scene.Width)),
                                   static_cast<int>(std::ceil(scene.Height))));
    // Cairo reports failure through the status of the surface it returns, not by a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    const std::unique_ptr<cairo_t, TContextDeleter> context(cairo_create(surface.get()));
    cairo_t* g = context.get();
    // A new image is black, and the edges blend with what is already there, so the white has to
    // come first.
    cairo_set_source_rgb(g, 1, 1, 1);
    cairo_paint(g);

    DrawEdges(surface.get(), g, scene, stopIfAsked);
    // The edges may have left another width, and DrawShape uses the one it finds.
    cairo_set_line_width(g, 0.8);
    std::size_t drawn = 0;
    // The entries are indexes into scene.Nodes. Coming after the edges, the nodes cover the edge
    // ends beneath them.
    for (const std::size_t i : scene.DrawOrder) {
        CheckEvery(drawn, stopIfAsked);
        const TSceneNode& node = scene.Nodes[i];
        DrawShape(g, node.Shape, node.X, node.Y, node.Radius, node.Fill);
    }
    cairo_select_font_face(g, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The size survives the later font selections, so the legend is written at it too.
    cairo_set_font_size(g, kLabelFontPixels);
    for (const TSceneLabel& label : scene.Labels) {
        CheckEvery(drawn, stopIfAsked);
        DrawText(g, label.X, label.Y, label.Text, true);
    }

    const double x = scene.LegendX;
    for (const TLegendRow& row : scene.Legend) {
        if (row.Swatch == SceneShape::Line) {
            SetColour(g, row.Colour);
            cairo_set_line_width(g, 2);
            cairo_move_to(g, x, row.Y);
            cairo_line_to(g, x + 14, row.Y);
            cairo_stroke(g);
        } else if (row.Swatch != SceneShape::None && row.Swatch != SceneShape::Blank) {
            // Set anew for each shape, since a line swatch before it leaves the width at 2.
            cairo_set_line_width(g, 0.8);
            DrawShape(g, row.Swatch, x + 7, row.Y, 5, row.Colour);
        }
        const bool heading = row.Swatch == SceneShape::None;
        cairo_select_font_face(g, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               heading ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // Headings start at the legend's left edge; rows without a swatch of their own are still
        // indented by 20, in line with the others.
        DrawText(g, heading ? x : x + 20, row.Y, row.Text, false);
    }

    TPngOutput png{{}, stopIfAsked, nullptr};
    const cairo_status_t written = cairo_surface_write_to_png_stream(surface.get(), Append, &png);
    // Looked at before the status, as a stop also leaves a write error there and would otherwise
    // be reported as a lack of memory.
    if (png.Stopped) std::rethrow_exception(png.Stopped);
    if (written != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    // A member of a local is not moved on return by itself; without the move the whole picture
    // would be copied.
    return std::move(png.Bytes);
}

}  // namespace orbitrelle
