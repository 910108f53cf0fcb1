// The GPU drawing interface over OpenGL ES 3.0. Headless: EGL's surfaceless platform on Mesa, a context made
// current without a surface, the back buffer a framebuffer object with an RGBA8 colour attachment, present =
// glFinish. The app: an ES 3.0 context on an SDL2 window, present = SDL_GL_SwapWindow.
//
// What differs from the interface's model and is handled here: constant registers are global CPU state that
// every program sees at its next draw (uploaded per program when they changed); drawing into a texture
// negates clip y so that clip y = +1 lands in texture row 0; back-buffer scissors count from the top; bitmaps
// are premultiplied B, G, R, A and are sampled through an R/B swizzle; every texture samples linearly,
// clamped, without mip levels; a texture side above the profile's limit is refused as a phone would refuse
// it.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gpu.h"

namespace platform {
namespace {

class GlContext;
// The largest buffer a texture's clear or packed upload passes at once; larger ones go a strip of rows at a
// time.
constexpr size_t STRIP_BYTES = 256 * 1024;
// The context made current last; GL calls go to it.
GlContext* currentContext = nullptr;

GLenum ToGl(GpuBlend factor) {
    switch (factor) {
        case GpuBlend::Zero:
            return GL_ZERO;
        case GpuBlend::One:
            return GL_ONE;
        case GpuBlend::SourceAlpha:
            return GL_SRC_ALPHA;
        case GpuBlend::OneMinusSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case GpuBlend::SourceColor:
            return GL_SRC_COLOR;
        case GpuBlend::OneMinusSourceColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case GpuBlend::DestinationAlpha:
            return GL_DST_ALPHA;
        case GpuBlend::OneMinusDestinationAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case GpuBlend::DestinationColor:
            return GL_DST_COLOR;
        case GpuBlend::OneMinusDestinationColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// Must be called right after the failing call, because eglGetError reports the latest EGL call and
// resets the stored error.
std::string EglErrorText(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

// The surfaceless display, started once per process.
EGLDisplay HeadlessDisplay(std::string* error) {
    // The outcome of the first call is kept for the whole process. A failure is not tried again;
    // later callers get the same stored text.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // An extension entry point has to be looked up at run time, and the lookup can come back
        // empty.
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getDisplay == nullptr) {
            failure = "eglGetPlatformDisplayEXT is not available";
        } else {
            EGLDisplay made = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (made == EGL_NO_DISPLAY) {
                failure = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
            } else if (!eglInitialize(made, &major, &minor)) {
                failure = EglErrorText("eglInitialize");
            } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
                failure = EglErrorText("eglBindAPI");
            } else {
                display = made;
            }
        }
    }
    if (display == EGL_NO_DISPLAY && error != nullptr) *error = failure;
    return display;
}

struct GlBuffer {
    GLuint name = 0;
    int count = 0;  // vertices or indices
    // Stays 0 for index buffers, which MakeBuffer counts as one 4-byte element per entry.
    int floatsPerVertex = 0;
};

struct GlTexture {
    GLuint name = 0;
    // Made by the first SetRenderToTexture on this texture, so a target that is never drawn into
    // has none.
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    GpuTextureFormat format = GpuTextureFormat::Bgra;
    bool renderTarget = false;
};

// A linked program with the state of its own uniforms. GL stores uniform values per program, so
// each one remembers which register version it last received. The seen values start at 0 while the
// context's versions start at 1 and flip is 1 or -1, so the first draw uploads everything the
// program uses.
struct GlProgram {
    GLuint name = 0;
    // A location of -1 means that the linked program has no such active uniform; UploadConstants
    // then skips it.
    GLint vcLocation = -1;
    GLint fcLocation = -1;
    GLint flipLocation = -1;
    uint64_t vcSeen = 0;
    uint64_t fcSeen = 0;
    float flipSeen = 0;
};

enum class Surface { Headless, Window };

// One GL context together with the resources made in it. Handles carry ids, not GL names, and the
// maps translate an id on every call. Methods that touch GL go through Ready, which refuses a lost
// context and makes this one current. Once lost, the object stays lost; a new context has to be
// requested from the stage.
class GlContext final : public GpuContext {
public:
    GlContext(Surface kind, GpuProfile obtained) : surface(kind), profile(obtained) {}
    ~GlContext() override { Destroy(); }

    // Makes the GL context; the error text on failure.
    std::string Make(EGLDisplay eglDisplay, SDL_Window* sdlWindow) {
        // Stored before anything can fail, because MakeCurrent and Destroy work from these fields.
        display = eglDisplay;
        window = sdlWindow;
        if (surface == Surface::Headless) {
            // Asks the driver to give the context up on a GPU reset and to report it, which is
            // what DriverInfo polls for.
            const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     0,
                                     EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT,
                                     EGL_LOSE_CONTEXT_ON_RESET_EXT,
                                     EGL_NONE};
            const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
            const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
            if (extensions != nullptr &&
                std::strstr(extensions, "EGL_EXT_create_context_robustness") != nullptr) {
                eglContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robust);
            }
            // Reached both when the extension is missing and when the driver turned the robust
            // request down, so robustness is a wish and not a requirement.
            if (eglContext == EGL_NO_CONTEXT) {
                eglContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain);
            }
            if (eglContext == EGL_NO_CONTEXT) return EglErrorText("eglCreateContext(OpenGL ES 3.0)");
        } else {
            sdlContext = SDL_GL_CreateContext(window);
            if (sdlContext == nullptr) return std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        }
        if (!MakeCurrent()) {
            // The text is taken before Destroy, whose own EGL or SDL calls would replace the error
            // being reported.
            std::string error = surface == Surface::Headless
                                    ? EglErrorText("eglMakeCurrent")
                                    : std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
            Destroy();
            return error;
        }
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (version == nullptr || std::strstr(version, "OpenGL ES 3") == nullptr) {
            Destroy();
            return std::string("No OpenGL ES 3 context: ") +
                   (version != nullptr ? version : "unknown version");
        }
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        driver = std::string(version) + " (" + (renderer != nullptr ? renderer : "unknown") + ")";
        // Without a robustness extension resetStatus stays null, and the context then reports
        // "Disposed" only after Dispose or SimulateLoss.
        const char* glExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (glExtensions != nullptr && (std::strstr(glExtensions, "GL_EXT_robustness") != nullptr ||
                                        std::strstr(glExtensions, "GL_KHR_robustness") != nullptr)) {
            resetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSEXTPROC>(
                eglGetProcAddress("glGetGraphicsResetStatusEXT"));
        }
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverMaxTexture);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        // Blending stays on for good. Factors one and zero simply replace the target's colour, so
        // SetBlend only ever has to change the factors.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        return {};
    }

    // The largest side the driver allows, lowered by the debug cap.
    int ReportedMaxTexture() const { return CappedTextureSide(driverMaxTexture); }
    void SetProfile(GpuProfile obtained) { profile = obtained; }

    // Not a plain getter: it makes the context current, asks for a pending reset and gives the
    // context up when it finds one. IsLost goes through here, so it can have the same effect. The
    // lost test comes first, because a destroyed context cannot be asked.
    std::string DriverInfo() override {
        if (!lost && resetStatus != nullptr && MakeCurrent() && resetStatus() != GL_NO_ERROR) Lose();
        return lost ? GPU_DISPOSED : driver;
    }
    GpuProfile Profile() const override { return profile; }
    // The smallest of three limits wins. With a driver side of 16384 the baseline profile gives
    // 2048; a debug cap of 1024 lowers that to 1024.
    int MaxTextureSize() const override {
        return std::min(ReportedMaxTexture(), ProfileTextureLimit(profile));
    }
    void SetErrorChecking(bool on) override { errorChecking = on; }
    void SetCullingOff() override {
        if (Ready()) glDisable(GL_CULL_FACE);
    }

    // Headless, this allocates the colour storage of the framebuffer that stands in for a window.
    // With a window it only records the size, since the window brings its own buffer. A width of 0
    // is how the other methods recognise a back buffer that was never configured.
    GpuStatus ConfigureBackBuffer(int width, int height) override {
        if (!Ready()) return {"The context is lost"};
        if (width < 1 || height < 1) return {"Back buffer size must be positive"};
        if (surface == Surface::Headless) {
            // The names are made once and reused; a later call with another size only replaces the
            // storage behind them.
            if (backFramebuffer == 0) glGenFramebuffers(1, &backFramebuffer);
            if (backColor == 0) glGenRenderbuffers(1, &backColor);
            glBindRenderbuffer(GL_RENDERBUFFER, backColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                return {"The back buffer's framebuffer is incomplete"};
            }
        }
        backWidth = width;
        backHeight = height;
        // The viewport, targetHeight and the scissor all depend on the back buffer's size, and
        // SetRenderToBackBuffer derives them again.
        if (target == 0) SetRenderToBackBuffer();
        return {};
    }
    int BackBufferWidth() const override { return backWidth; }
    int BackBufferHeight() const override { return backHeight; }

    GpuCreated<VertexBufferHandle> CreateVertexBuffer(int vertices, int floatsPerVertex) override {
        if (!Ready()) return {{}, "The context is lost"};
        // A vertex attribute has at most four components, and SetVertexStream keeps to the same
        // limit.
        if (vertices < 1 || floatsPerVertex < 1 || floatsPerVertex > 4) return {{}, "Bad vertex buffer size"};
        const uint32_t id =
            MakeBuffer(GL_ARRAY_BUFFER, GlBuffer{0, vertices, floatsPerVertex}, vertexBuffers);
        if (id == 0) return {{}, "Out of memory for a vertex buffer"};
        // weak_from_this needs a context owned by a shared_ptr, as RequestContext makes it. The
        // handle does not keep the context alive.
        return {VertexBufferHandle(weak_from_this(), id), {}};
    }

    GpuStatus UploadVertices(const VertexBufferHandle& handle, const float* data, int vertices) override {
        if (!Ready()) return {"The context is lost"};
        auto found = vertexBuffers.find(Own(handle));
        if (found == vertexBuffers.end()) return {"Unknown vertex buffer"};
        // The count from creation is the fixed capacity. A shorter upload replaces the front of
        // the buffer and leaves the rest as it was.
        if (vertices < 0 || vertices > found->second.count) return {"Too many vertices for the buffer"};
        glBindBuffer(GL_ARRAY_BUFFER, found->second.name);
        // The size is in bytes, four per float: 100 vertices of 3 floats pass 1200 bytes.
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(vertices) * found->second.floatsPerVertex * 4, data);
        return {};
    }

    GpuCreated<IndexBufferHandle> CreateIndexBuffer(int count) override {
        if (!Ready()) return {{}, "The context is lost"};
        if (count < 1) return {{}, "Bad index buffer size"};
        const uint32_t id = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, GlBuffer{0, count, 0}, indexBuffers);
        if (id == 0) return {{}, "Out of memory for an index buffer"};
        return {IndexBufferHandle(weak_from_this(), id), {}};
    }

    GpuStatus UploadIndices(const IndexBufferHandle& handle, const uint32_t* data, int count) override {
        if (!Ready()) return {"The context is lost"};
        auto found = indexBuffers.find(Own(handle));
        if (found == indexBuffers.end()) return {"Unknown index buffer"};
        if (count < 0 || count > found->second.count) return {"Too many indices for the buffer"};
        // Changing this binding does not disturb later draws, because DrawTriangles binds its own
        // index buffer each time.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found->second.name);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 4, data);
        return {};
    }

    GpuCreated<TextureHandle> CreateTexture(int width, int height, GpuTextureFormat format,
                                            bool renderTarget) override {
        if (!Ready()) return {{}, "The context is lost"};
        // Size rules are checked before any GL object exists, so a refusal leaves nothing to undo.
        if (std::string refusal = TextureSizeRefusal(width, height, profile, MaxTextureSize());
            !refusal.empty()) {
            return {{}, std::move(refusal)};
        }
        GlTexture texture;
        texture.width = width;
        texture.height = height;
        texture.format = format;
        texture.renderTarget = renderTarget;
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        // GL's default minifying filter expects mip levels. Linear filtering and the level range
        // of 0 to 0 below let the texture work with its single level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The zero rows below are tightly packed. In a 16-bit format a row of 3 texels has 6
        // bytes, while GL's default alignment of 4 would step 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLenum dataFormat = GL_RGBA, dataType = GL_UNSIGNED_BYTE;
        switch (format) {
            case GpuTextureFormat::Bgra:
                // Bitmap bytes B, G, R, A go up labelled as RGBA, so the red channel holds blue,
                // and the swizzle swaps the two back when sampling. A render target is filled by
                // drawing, which stores red as red, and so needs no swap.
                if (!renderTarget) {
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
                }
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                break;
            case GpuTextureFormat::Rgb565:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                             nullptr);
                dataFormat = GL_RGB;
                dataType = GL_UNSIGNED_SHORT_5_6_5;
                break;
            case GpuTextureFormat::Rgba4444:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                             nullptr);
                dataType = GL_UNSIGNED_SHORT_4_4_4_4;
                break;
        }
        // A new texture reads as zeros, cleared a strip of rows at a time from one small buffer.
        const int strip = std::max(1, std::min(height, static_cast<int>(STRIP_BYTES / (4 * width))));
        // Sized at 4 bytes per texel, which is more than enough for the 16-bit formats too. A
        // width of 2048 gives strips of 262144 / 8192 = 32 rows.
        const std::vector<uint8_t> zeros(static_cast<size_t>(width) * strip * 4, 0);
        for (int y = 0; y < height; y += strip)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(strip, height - y), dataFormat, dataType,
                            zeros.data());
        // One check covers both the allocation and the clearing, so the id below is handed out
        // only for a usable texture.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture.name);
            return {
                {},
                "The driver refused a texture of " + std::to_string(width) + " x " + std::to_string(height)};
        }
        const uint32_t id = NextId();
        textures[id] = texture;
        return {TextureHandle(weak_from_this(), id), {}};
    }

    GpuStatus UploadTexture(const TextureHandle& handle, const Bitmap& bitmap) override {
        if (!Ready()) return {"The context is lost"};
        auto found = textures.find(Own(handle));
        if (found == textures.end()) return {"Unknown texture"};
        if (bitmap.Empty()) return {"Empty bitmap"};
        const GlTexture& texture = found->second;
        // Only the part common to both is copied: a 300 x 200 bitmap into a 256 x 256 texture
        // fills 256 x 200 and cuts 44 columns off.
        const int w = std::min(bitmap.Width(), texture.width);
        const int h = std::min(bitmap.Height(), texture.height);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        if (texture.format == GpuTextureFormat::Bgra) {
            // Row length counts pixels, hence the stride divided by 4. It lets GL step over row
            // padding, and over the cut-off columns when the bitmap is wider than the texture.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.Stride() / 4);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.Data());
            // The packed uploads below and the clearing in CreateTexture read tight rows, so the
            // row length must not stay set.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            // Packed a strip of rows at a time into one small buffer, so that an atlas' upload allocates
            // nothing large.
            const int strip = std::max(1, std::min(h, static_cast<int>(STRIP_BYTES / (2 * w))));
            // Two bytes per texel here: a width of 1024 gives strips of 262144 / 2048 = 128 rows,
            // and the last strip may be shorter.
            std::vector<uint16_t> packed(static_cast<size_t>(w) * strip);
            const bool rgb565 = texture.format == GpuTextureFormat::Rgb565;
            const uint8_t* data = bitmap.Data();
            // Packed rows follow each other without padding, so with an odd width an alignment of
            // 4 would shift every row after the first.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            for (int top = 0; top < h; top += strip) {
                const int rows = std::min(strip, h - top);
                for (int y = 0; y < rows; ++y) {
                    // Source rows are found by the bitmap's stride, packed rows by w alone. Read
                    // as a little-endian 32-bit value, the bytes B, G, R, A have alpha on top, as
                    // the converters expect.
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        data + static_cast<size_t>(top + y) * bitmap.Stride());
                    uint16_t* out = packed.data() + static_cast<size_t>(y) * w;
                    if (rgb565) {
                        for (int x = 0; x < w; ++x) out[x] = ToRgb565(row[x]);
                    } else {
                        for (int x = 0; x < w; ++x) out[x] = ToRgba4444(row[x]);
                    }
                }
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, w, rows, rgb565 ? GL_RGB : GL_RGBA,
                                rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_SHORT_4_4_4_4, packed.data());
            }
        }
        // The upload bound its own texture to the unit; this puts back the one chosen by
        // SetTexture, which the next draw samples.
        RebindTexture();
        return {};
    }

    // Compiles both stages, links them and looks up the uniforms by their agreed names. Every
    // failure path deletes the GL objects made so far and returns the log. The program that was in
    // use stays in use; the new one has to be chosen with SetProgram.
    GpuCreated<ProgramHandle> CreateProgram(std::string_view vertexSource,
                                            std::string_view fragmentSource) override {
        if (!Ready()) return {{}, "The context is lost"};
        std::string log;
        const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, &log);
        if (vertex == 0) return {{}, "Vertex program: " + log};
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
        if (fragment == 0) {
            glDeleteShader(vertex);
            return {{}, "Fragment program: " + log};
        }
        GlProgram program;
        program.name = glCreateProgram();
        glAttachShader(program.name, vertex);
        glAttachShader(program.name, fragment);
        glLinkProgram(program.name);
        // Deleting an attached shader only marks it. It goes when the program goes, so the failure
        // path below needs to delete the program alone.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            std::string linkLog = InfoLog(program.name, false);
            glDeleteProgram(program.name);
            return {{}, "Link: " + linkLog};
        }
        program.vcLocation = glGetUniformLocation(program.name, "vc");
        program.fcLocation = glGetUniformLocation(program.name, "fc");
        program.flipLocation = glGetUniformLocation(program.name, "yFlip");
        // glUniform1i writes to the program in use, so the new one is put in use for a moment and
        // the former one is restored below.
        glUseProgram(program.name);
        const GLint sampler = glGetUniformLocation(program.name, "tex0");
        // Set once for the program's life, since unit 0 is the only texture unit the context uses.
        if (sampler >= 0) glUniform1i(sampler, 0);
        const uint32_t id = NextId();
        programs[id] = program;
        auto current = programs.find(currentProgram);
        // With no current program the lookup of id 0 finds nothing, and GL goes back to having
        // none.
        glUseProgram(current != programs.end() ? current->second.name : 0);
        return {ProgramHandle(weak_from_this(), id), {}};
    }

    // A foreign, empty or released handle changes nothing: the former program stays in use.
    void SetProgram(const ProgramHandle& handle) override {
        if (!Ready()) return;
        auto found = programs.find(Own(handle));
        if (found == programs.end()) return;
        // Setting the same program again is not counted as a switch.
        if (currentProgram != found->first) ++counters.programSwitches;
        currentProgram = found->first;
        glUseProgram(found->second.name);
    }

    // Makes no GL call. The values wait in the register file, and the raised version makes each
    // program fetch them at its own next draw, so setting a register several times between draws
    // costs one upload per program. A call with a bad range is ignored and not counted.
    void SetVertexConstants(int firstRegister, const float* values, int registers) override {
        if (CopyRegisters(vertexRegisters.data(), GPU_VERTEX_REGISTERS, firstRegister, values, registers)) {
            ++vertexVersion;
            ++counters.constantUploads;
        }
    }

    void SetFragmentConstants(int firstRegister, const float* values, int registers) override {
        if (CopyRegisters(fragmentRegisters.data(), GPU_FRAGMENT_REGISTERS, firstRegister, values,
                          registers)) {
            ++fragmentVersion;
            ++counters.constantUploads;
        }
    }

    void SetVertexStream(int index, const VertexBufferHandle& handle, int firstFloat,
                         int components) override {
        if (!Ready() || index < 0 || index >= GPU_VERTEX_STREAMS) return;
        auto found = vertexBuffers.find(Own(handle));
        if (found == vertexBuffers.end() || components < 1 || components > 4) return;
        // glVertexAttribPointer records whichever buffer is bound at that moment, so the bind has
        // to come first.
        glBindBuffer(GL_ARRAY_BUFFER, found->second.name);
        // Stride and offset are in bytes: with 4 floats per vertex and firstFloat 2, the stream
        // reads from byte 8 on in steps of 16.
        glVertexAttribPointer(static_cast<GLuint>(index), components, GL_FLOAT, GL_FALSE,
                              found->second.floatsPerVertex * 4,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(firstFloat) * 4));
        glEnableVertexAttribArray(static_cast<GLuint>(index));
        // Remembered so that Release can switch the stream off when its buffer goes.
        streamBuffers[static_cast<size_t>(index)] = found->first;
    }

    void ClearVertexStream(int index) override {
        if (Ready() && index >= 0 && index < GPU_VERTEX_STREAMS) {
            glDisableVertexAttribArray(static_cast<GLuint>(index));
            streamBuffers[static_cast<size_t>(index)] = 0;
        }
    }

    // A null pointer or a foreign handle gives id 0, which unbinds the unit. Only the id is kept,
    // so releasing the texture later leaves nothing dangling: RebindTexture no longer finds it.
    void SetTexture(const TextureHandle* handle) override {
        boundTexture = handle != nullptr ? Own(*handle) : 0;
        if (Ready()) RebindTexture();
    }

    void SetBlend(GpuBlend source, GpuBlend destination) override {
        if (Ready()) glBlendFunc(ToGl(source), ToGl(destination));
    }

    void SetScissor(std::optional<GpuRect> rect) override {
        // Kept in top-down coordinates, because the GL rectangle depends on the target and is
        // worked out again whenever the target changes.
        scissor = rect;
        if (Ready()) ApplyScissor();
    }

    GpuStatus SetRenderToTexture(const TextureHandle& handle) override {
        if (!Ready()) return {"The context is lost"};
        auto found = textures.find(Own(handle));
        if (found == textures.end()) return {"Unknown texture"};
        // A reference, so that the framebuffer made below is stored in the map and reused by later
        // calls.
        GlTexture& texture = found->second;
        if (!texture.renderTarget) return {"The texture is not a render target"};
        if (texture.framebuffer == 0) {
            glGenFramebuffers(1, &texture.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
            // On failure the name is reset to 0, so a later call tries again, and drawing goes to
            // the back buffer instead of a half-made target.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                glDeleteFramebuffers(1, &texture.framebuffer);
                texture.framebuffer = 0;
                SetRenderToBackBuffer();
                return {"The render target's framebuffer is incomplete"};
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
        glViewport(0, 0, texture.width, texture.height);
        // ApplyScissor reads target and targetHeight, so both must be set before it runs.
        target = found->first;
        targetHeight = texture.height;
        // Reaches the shader as yFlip through UploadConstants at the next draw, not at once.
        flip = -1;
        ApplyScissor();
        return {};
    }

    void SetRenderToBackBuffer() override {
        if (!Ready()) return;
        // Framebuffer 0 is the window's own buffer. A headless context has no surface, so its
        // framebuffer object takes that place.
        glBindFramebuffer(GL_FRAMEBUFFER, surface == Surface::Headless ? backFramebuffer : 0);
        glViewport(0, 0, backWidth, backHeight);
        target = 0;
        targetHeight = backHeight;
        flip = 1;
        ApplyScissor();
    }

    // Clears the whole target, whatever the scissor says.
    GpuStatus Clear(float red, float green, float blue, float alpha) override {
        if (!Ready()) return {"The context is lost"};
        if (target == 0 && backWidth == 0) return {"The back buffer is not configured"};
        // glClear obeys the scissor, so the test is switched off for the clear and ApplyScissor
        // brings the caller's rectangle back.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(red, green, blue, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        ApplyScissor();
        return {};
    }

    // Checks everything it depends on before touching GL, so a refused draw changes no state and
    // is not counted.
    GpuStatus DrawTriangles(const IndexBufferHandle& handle, int firstIndex, int triangles) override {
        if (!Ready()) return {"The context is lost"};
        auto found = indexBuffers.find(Own(handle));
        if (found == indexBuffers.end()) return {"Unknown index buffer"};
        auto program = programs.find(currentProgram);
        if (program == programs.end()) return {"No program is set"};
        // With 36 indices and firstIndex 6, 30 are available: triangles -1 draws all 30, 10
        // triangles just fit, and 11 would need 33 and are refused.
        const int available = found->second.count - firstIndex;
        const int count = triangles < 0 ? available : triangles * 3;
        // A negative firstIndex would make available larger than the buffer, so it is refused by a
        // test of its own.
        if (firstIndex < 0 || count < 0 || count > available) return {"Index range outside the buffer"};
        if (target == 0 && backWidth == 0) return {"The back buffer is not configured"};
        // glUniform writes to the program in use, which is this one: SetProgram put it in use and
        // CreateProgram restores it.
        UploadConstants(program->second);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found->second.name);
        // With an index buffer bound, the pointer argument is a byte offset into that buffer, 4
        // bytes per index.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 4));
        ++counters.draws;
        // Asking for errors after each draw can make the driver wait, so it happens only on
        // request.
        if (errorChecking) {
            const GLenum error = glGetError();
            if (error != GL_NO_ERROR) return {"GL error " + std::to_string(error)};
        }
        return {};
    }

    GpuStatus Present() override {
        if (!Ready()) return {"The context is lost"};
        if (backWidth == 0) return {"The back buffer is not configured"};
        // Read before the swap, since the back buffer's contents are undefined after it. Without a
        // sink the costly copy is skipped.
        if (HasPresentSink()) {
            if (auto frame = ReadBackBuffer()) DeliverPresentedFrame(*frame);
        }
        if (surface == Surface::Headless) {
            // There is nothing to swap without a surface; waiting until all commands are done
            // marks the end of the frame instead.
            glFinish();
        } else {
            SDL_GL_SwapWindow(window);
        }
        return {};
    }

    // Copies the back buffer whatever the current target is, and puts that target back afterwards.
    // GL delivers R, G, B, A rows from the bottom up, so the copy reverses the row order and swaps
    // red and blue.
    std::optional<Bitmap> ReadBackBuffer() override {
        if (!Ready() || backWidth == 0) return std::nullopt;
        Bitmap frame(backWidth, backHeight);
        if (frame.Empty()) return std::nullopt;
        std::vector<uint8_t> rgba(static_cast<size_t>(backWidth) * backHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface == Surface::Headless ? backFramebuffer : 0);
        if (surface == Surface::Window) glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, backWidth, backHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Only the framebuffer binding was changed for reading; the viewport and scissor still
        // belong to the current target.
        RestoreTarget();
        uint8_t* out = frame.Data();
        for (int y = 0; y < backHeight; ++y) {
            // GL's rows run bottom-up; the screen shows no alpha.
            const uint8_t* row = rgba.data() + static_cast<size_t>(backHeight - 1 - y) * backWidth * 4;
            // For a height of 3, output row 0 takes GL row 2. The source rows are tight, while the
            // bitmap's rows follow its own stride.
            uint8_t* dest = out + static_cast<size_t>(y) * frame.Stride();
            for (int x = 0; x < backWidth; ++x) {
                dest[x * 4 + 0] = row[x * 4 + 2];
                dest[x * 4 + 1] = row[x * 4 + 1];
                dest[x * 4 + 2] = row[x * 4 + 0];
                dest[x * 4 + 3] = 255;
            }
        }
        frame.MarkDirty();
        return frame;
    }

    // Both calls end in the same lost state. Doing either again, or one after the other, has no
    // further effect.
    void Dispose() override { Lose(); }
    void SimulateLoss() override { Lose(); }

    // Reached from the handles' own Release, so it also runs from destructors. On a lost context
    // the maps are already empty and the lookups simply find nothing.
    void Release(GpuResourceKind kind, uint32_t id) noexcept override {
        // Also makes this context current: GL names mean something only within their own context,
        // and another one may have been in use.
        const bool live = Ready();
        switch (kind) {
            case GpuResourceKind::VertexBuffer:
                // A stream left on a deleted buffer would read client memory at the next draw.
                for (size_t stream = 0; stream < streamBuffers.size(); ++stream) {
                    if (streamBuffers[stream] != id) continue;
                    if (live) glDisableVertexAttribArray(static_cast<GLuint>(stream));
                    streamBuffers[stream] = 0;
                }
                ReleaseBuffer(vertexBuffers, id, live);
                break;
            case GpuResourceKind::IndexBuffer:
                ReleaseBuffer(indexBuffers, id, live);
                break;
            case GpuResourceKind::Texture: {
                auto found = textures.find(id);
                if (found == textures.end()) break;
                if (live) {
                    if (found->second.framebuffer != 0) glDeleteFramebuffers(1, &found->second.framebuffer);
                    glDeleteTextures(1, &found->second.name);
                    // The framebuffer being drawn into was just deleted, so later draws need a
                    // valid target again.
                    if (target == id) SetRenderToBackBuffer();
                }
                textures.erase(found);
                break;
            }
            case GpuResourceKind::Program: {
                auto found = programs.find(id);
                if (found == programs.end()) break;
                if (live) glDeleteProgram(found->second.name);
                // DrawTriangles then answers that no program is set. GL itself keeps a deleted
                // program until it is no longer in use.
                if (currentProgram == id) currentProgram = 0;
                programs.erase(found);
                break;
            }
        }
    }

private:
    // Skips the EGL or SDL call when this context already is the current one. The record is one
    // plain variable while EGL and SDL track the current context per thread, so all contexts must
    // be used from the same thread.
    bool MakeCurrent() {
        if (currentContext == this && !lost) return true;
        bool made = false;
        if (surface == Surface::Headless) {
            made = eglContext != EGL_NO_CONTEXT &&
                   eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) == EGL_TRUE;
        } else {
            made = sdlContext != nullptr && SDL_GL_MakeCurrent(window, sdlContext) == 0;
        }
        // After a failure no context counts as current, so the next call tries again instead of
        // trusting an old record.
        currentContext = made ? this : nullptr;
        return made;
    }

    // The guard in front of GL work. It has a side effect that callers rely on: when it returns
    // true, this context is current.
    bool Ready() { return !lost && MakeCurrent(); }

    void Lose() {
        if (lost) return;
        Destroy();
        lost = true;
    }

    // GL names die with the context; the maps only keep the handles' ids answerable.
    void Destroy() {
        // Unbound first, because EGL only marks a context for deletion while it is still current.
        // The null checks here and below let Destroy run again, as it does when the destructor
        // follows Lose.
        if (surface == Surface::Headless && eglContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, eglContext);
            eglContext = EGL_NO_CONTEXT;
        }
        if (surface == Surface::Window && sdlContext != nullptr) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(sdlContext);
            sdlContext = nullptr;
        }
        // A stale pointer could equal the address of a context made later, which MakeCurrent would
        // then wrongly take for current.
        if (currentContext == this) currentContext = nullptr;
        vertexBuffers.clear();
        indexBuffers.clear();
        textures.clear();
        programs.clear();
        currentProgram = 0;
        streamBuffers = {};
        target = 0;
    }

    // One counter serves all resource kinds. Ids start at 1, so 0 can mean none, and a released id
    // is not handed out again, so an old id finds nothing instead of another resource.
    uint32_t NextId() { return ++lastId; }

    // A buffer of count vertices (floatsPerVertex floats each) or 32-bit indices; 0 when the driver refuses.
    uint32_t MakeBuffer(GLenum kind, GlBuffer buffer, std::unordered_map<uint32_t, GlBuffer>& buffers) {
        // Four bytes per element: 100 vertices of 3 floats take 1200 bytes, 36 indices with
        // floatsPerVertex 0 take 144. The cast comes first, so the product is formed in the wider
        // type.
        const GLsizeiptr bytes =
            static_cast<GLsizeiptr>(buffer.count) * std::max(buffer.floatsPerVertex, 1) * 4;
        glGenBuffers(1, &buffer.name);
        glBindBuffer(kind, buffer.name);
        // Only reserves the memory; the contents come later through glBufferSubData.
        glBufferData(kind, bytes, nullptr, GL_STATIC_DRAW);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteBuffers(1, &buffer.name);
            return 0;
        }
        const uint32_t id = NextId();
        buffers[id] = buffer;
        return id;
    }

    // Turns a handle into a map key. An empty handle, or one from another context, becomes 0,
    // which is no key in any map, so callers need just one failed lookup to cover all these cases.
    uint32_t Own(const auto& handle) const { return handle.BelongsTo(this) ? handle.Id() : 0; }

    static bool CopyRegisters(float* file, int size, int first, const float* values, int registers) {
        // A range that does not fit is refused as a whole, not cut. With 4 registers, first 1 and
        // 2 registers write floats 4 to 11, while first 3 and 2 registers are refused.
        if (values == nullptr || first < 0 || registers < 1 || first + registers > size) return false;
        std::memcpy(file + first * 4, values, static_cast<size_t>(registers) * 4 * sizeof(float));
        return true;
    }

    // Sends only what the program has not seen yet. If the vertex version goes from 1 to 2 while
    // two programs are in use, each uploads the registers once, at its own next draw. The whole
    // register file goes up at a time, not just the changed part.
    void UploadConstants(GlProgram& program) {
        if (program.vcLocation >= 0 && program.vcSeen != vertexVersion) {
            glUniform4fv(program.vcLocation, GPU_VERTEX_REGISTERS, vertexRegisters.data());
            program.vcSeen = vertexVersion;
        }
        if (program.fcLocation >= 0 && program.fcSeen != fragmentVersion) {
            glUniform4fv(program.fcLocation, GPU_FRAGMENT_REGISTERS, fragmentRegisters.data());
            program.fcSeen = fragmentVersion;
        }
        if (program.flipLocation >= 0 && program.flipSeen != flip) {
            glUniform1f(program.flipLocation, flip);
            program.flipSeen = flip;
        }
    }

    // An id of 0 or of a released texture is not found, and the unit is then left without a
    // texture.
    void RebindTexture() {
        auto found = textures.find(boundTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, found != textures.end() ? found->second.name : 0);
    }

    // Turns the stored rectangle into GL's coordinates. On a back buffer 600 high, y 10 and height
    // 100 become 600 - 10 - 100 = 490 from the bottom. Needs target and targetHeight to be up to
    // date.
    void ApplyScissor() {
        if (!scissor) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // A texture target is already flipped in y; the back buffer counts from its bottom row.
        const int y = target == 0 ? targetHeight - scissor->y - scissor->height : scissor->y;
        // GL rejects negative sizes and would keep the former rectangle; a size of 0 clips
        // everything away instead.
        glScissor(scissor->x, y, std::max(0, scissor->width), std::max(0, scissor->height));
    }

    void RestoreTarget() {
        auto found = textures.find(target);
        if (found != textures.end() && found->second.framebuffer != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, surface == Surface::Headless ? backFramebuffer : 0);
        }
    }

    static void ReleaseBuffer(std::unordered_map<uint32_t, GlBuffer>& buffers, uint32_t id, bool live) {
        auto found = buffers.find(id);
        if (found == buffers.end()) return;
        if (live) glDeleteBuffers(1, &found->second.name);
        buffers.erase(found);
    }

    static GLuint Compile(GLenum kind, std::string_view source, std::string* log) {
        const GLuint shader = glCreateShader(kind);
        const char* text = source.data();
        const GLint length = static_cast<GLint>(source.size());
        // The length is passed along because a string_view need not end in a zero byte.
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            *log = InfoLog(shader, true);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // Reads the log of a shader or a program; GL has separate calls for the two, and the flag
    // picks the pair.
    static std::string InfoLog(GLuint object, bool shader) {
        GLint length = 0;
        if (shader) {
            glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        } else {
            glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
        }
        // At least one byte, so there is room for the terminator even when GL reports a length of
        // 0.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        if (shader) {
            glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
        } else {
            glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
        }
        // The reported length includes the terminator, which must not end up inside the string.
        log.resize(std::strlen(log.c_str()));
        return log.empty() ? "no log" : log;
    }

    Surface surface;
    GpuProfile profile;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    PFNGLGETGRAPHICSRESETSTATUSEXTPROC resetStatus = nullptr;
    std::string driver;
    // The driver's own figure, read once in Make. The debug cap is applied at each query, so a
    // changed cap also affects contexts that already exist.
    GLint driverMaxTexture = 0;
    bool lost = false;
    bool errorChecking = false;
    GLuint backFramebuffer = 0;
    GLuint backColor = 0;
    int backWidth = 0;
    int backHeight = 0;
    uint32_t lastId = 0;
    std::unordered_map<uint32_t, GlBuffer> vertexBuffers;
    std::unordered_map<uint32_t, GlBuffer> indexBuffers;
    std::unordered_map<uint32_t, GlTexture> textures;
    std::unordered_map<uint32_t, GlProgram> programs;
    uint32_t currentProgram = 0;
    // The vertex buffer id behind each stream, 0 for a stream that is off.
    std::array<uint32_t, GPU_VERTEX_STREAMS> streamBuffers{};
    uint32_t boundTexture = 0;
    // The id of the texture being drawn into, 0 for the back buffer.
    uint32_t target = 0;
    int targetHeight = 0;
    float flip = 1;
    std::optional<GpuRect> scissor;
    std::array<float, GPU_VERTEX_REGISTERS * 4> vertexRegisters{};
    std::array<float, GPU_FRAGMENT_REGISTERS * 4> fragmentRegisters{};
    // Raised with each accepted change of the registers and compared with the seen values of each
    // program.
    uint64_t vertexVersion = 1;
    uint64_t fragmentVersion = 1;
};

// The GL driver stays loaded until the process ends. SDL unloads it with the window, and it keeps allocations
// past its unload that a leak checker then reports from an unknown module.
void KeepDriverLoaded() {
    // Once is enough: the driver library stays pinned for the rest of the process.
    static bool kept = false;
    if (kept) return;
    kept = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            // The suffix has 7 characters, and a longer name is required so that the bare suffix
            // does not match. The dlopen below loads nothing new; it only marks the library
            // already in memory as not to be unloaded.
            if (name.size() > 7 && name.substr(name.size() - 7) == "_dri.so") {
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Returning 0 lets the walk go on to the next loaded library.
            return 0;
        },
        nullptr);
}

// Makes contexts for one display or one window. Each request builds a new GlContext in full before
// it answers, so the listener is handed a context that is ready for use.
class GlStage final : public GpuStage {
public:
    GlStage(Surface kind, EGLDisplay eglDisplay, SDL_Window* sdlWindow)
        : surface(kind), display(eglDisplay), window(sdlWindow) {}

    GpuRequest RequestContext(GpuProfile profile) override {
        auto context = std::make_shared<GlContext>(surface, profile);
        std::string error = context->Make(display, window);
        if (!error.empty()) {
            // A context that cannot be made is reported as an event on a later turn, so the
            // request itself still counts as pending.
            PostError(GPU_ERROR_NO_CONTEXT, error);
            return GpuRequest::Pending;
        }
        // Runs after Make, because the driver library has to be loaded before it can be found and
        // pinned.
        KeepDriverLoaded();
        // With a debug cap of 2048 an extended request needs 4096 and fails at once, while a
        // baseline request needs 2048 and goes on. The refused context is destroyed as its only
        // shared_ptr goes out of scope.
        if (context->ReportedMaxTexture() < ProfileRequiredSide(profile)) return GpuRequest::FailedAtOnce;
        PostCreated(std::move(context));
        return GpuRequest::Pending;
    }

private:
    Surface surface;
    EGLDisplay display;
    SDL_Window* window;
};

}  // namespace

std::unique_ptr<GpuStage> CreateHeadlessGpuStage() {
    std::string error;
    EGLDisplay display = HeadlessDisplay(&error);
    // The reason for the failure stays in error and is dropped here; the caller only learns that
    // there is no stage.
    if (display == EGL_NO_DISPLAY) return nullptr;
    return std::make_unique<GlStage>(Surface::Headless, display, nullptr);
}

std::unique_ptr<GpuStage> CreateWindowGpuStage(SDL_Window* window) {
    if (window == nullptr) return nullptr;
    // No EGL display is passed, since SDL makes and manages the window's context.
    return std::make_unique<GlStage>(Surface::Window, EGL_NO_DISPLAY, window);
}

void PrepareWindowGl() {
    // Has SDL create the context on X11 through EGL instead of GLX, in line with the
    // eglGetProcAddress lookup in Make.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil buffers are not used by this layer, so none are asked for.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    // The window's counterpart of the robust attributes in Make: a GPU reset loses the context,
    // which DriverInfo can then notice.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
}

}  // namespace platform
