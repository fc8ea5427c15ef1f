/*
 * Probes /dev/video nodes for video capture and opens one as a frame source. CountV4l2Cameras and
 * OpenV4l2Camera number cameras the same way, counting only nodes that pass IsCaptureNode in
 * ascending order, so index i names the same device in both while the nodes stay unchanged. An
 * opened camera is configured once for RGB24 near the wanted size; each Capture reads one frame
 * with a bounded wait and scales it, so the driver's size need not match the caller's.
 */
#include "V4l2Source.h"

#include "RgbScale.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace {

// Nodes past /dev/video63 are never probed, so a camera there is neither counted nor opened.
constexpr int kMaxVideoNodes = 64;
// A camera that stops delivering must not hold a capture for ever.
constexpr std::chrono::seconds kFrameWait{2};

std::string NodePath(int n)
{
    return "/dev/video" + std::to_string(n);
}

// The probe needs no format conversion, so it talks to the driver directly.
bool IsCaptureNode(const std::string& path, std::string* card)
{
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    bool ok = ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    if (ok) {
        // When the driver reports per-node capabilities, those describe this node; otherwise the
        // whole-device set is used.
        const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                  ? capability.device_caps
                                  : capability.capabilities;
        // A node counts only if it captures video and offers read() or streaming I/O.
        ok = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & (V4L2_CAP_READWRITE | V4L2_CAP_STREAMING));
    }
    if (ok && card) {
        // The card name is a fixed array that may lack a terminator, so strnlen bounds it.
        const char* text = reinterpret_cast<const char*>(capability.card);
        *card = std::string(text, strnlen(text, sizeof capability.card));
    }
    close(fd);
    return ok;
}

class cV4l2Camera : public cFrameSource {
public:
    cV4l2Camera(int fd, std::string name) : nFd(fd), sName(std::move(name)) {}
    ~cV4l2Camera() override { v4l2_close(nFd); }
    cV4l2Camera(const cV4l2Camera&) = delete;
    cV4l2Camera& operator=(const cV4l2Camera&) = delete;

    // Asks for RGB near the wanted size; the driver answers with the size it can do.
    bool Configure(int width, int height)
    {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<uint32_t>(width);
        format.fmt.pix.height = static_cast<uint32_t>(height);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (v4l2_ioctl(nFd, VIDIOC_S_FMT, &format) != 0 ||
            format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || format.fmt.pix.width == 0 ||
            format.fmt.pix.height == 0 || format.fmt.pix.width > 65536 || format.fmt.pix.height > 65536)
            return false;
        nFrameWidth = static_cast<int>(format.fmt.pix.width);
        nFrameHeight = static_cast<int>(format.fmt.pix.height);
        // A zero or short bytesperline is raised to three bytes per pixel of the width.
        nStride = format.fmt.pix.bytesperline;
        if (nStride < static_cast<size_t>(nFrameWidth) * 3)
            nStride = static_cast<size_t>(nFrameWidth) * 3;
        // The buffer holds at least stride times height even when sizeimage says less, e.g.
        // 640x480 at stride 1920 gives 921600 bytes.
        size_t imageBytes = format.fmt.pix.sizeimage;
        if (imageBytes < nStride * static_cast<size_t>(nFrameHeight))
            imageBytes = nStride * static_cast<size_t>(nFrameHeight);
        pFrame.resize(imageBytes);
        return true;
    }

    bool Capture(uint32_t* pixels, int width, int height) override
    {
        if (!ReadFrame())
            return false;
        const RgbPicture picture{pFrame.data(), nFrameWidth, nFrameHeight, nStride};
        ScaleToPixelWords(picture, pixels, width, height);
        return true;
    }

    std::string Name() const override { return sName; }

private:
    bool ReadFrame()
    {
        // The last row needs only its pixel bytes, not a whole stride; a 640x480 frame at stride
        // 2048 needs 2048*479+1920 bytes.
        const size_t needed = nStride * static_cast<size_t>(nFrameHeight - 1) +
                              static_cast<size_t>(nFrameWidth) * 3;
        const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
        for (;;) {
            const ssize_t n = v4l2_read(nFd, pFrame.data(), pFrame.size());
            // A completed read is judged at once: a short frame fails the capture.
            if (n >= 0)
                return static_cast<size_t>(n) >= needed;
            // The descriptor is non-blocking, so EAGAIN means no frame yet; the loop waits in
            // select until the deadline passes.
            if (errno != EAGAIN && errno != EINTR)
                return false;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                return false;
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
            timeval wait{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(nFd, &readable);
            if (select(nFd + 1, &readable, nullptr, nullptr, &wait) < 0 && errno != EINTR)
                return false;
        }
    }

    int nFd;
    std::string sName;
    int nFrameWidth = 0;
    int nFrameHeight = 0;
    size_t nStride = 0;
    std::vector<uint8_t> pFrame;
};

}  // namespace

int CountV4l2Cameras()
{
    int count = 0;
    for (int n = 0; n < kMaxVideoNodes; ++n)
        if (IsCaptureNode(NodePath(n), nullptr))
            ++count;
    return count;
}

std::unique_ptr<cFrameSource> OpenV4l2Camera(int index, int width, int height)
{
    for (int n = 0, found = 0; n < kMaxVideoNodes; ++n) {
        std::string card;
        // found counts every capture node, chosen or not, so indices follow CountV4l2Cameras.
        if (!IsCaptureNode(NodePath(n), &card) || found++ != index)
            continue;
        const int fd = v4l2_open(NodePath(n).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto camera = std::make_unique<cV4l2Camera>(fd, card);
        // Returning null here destroys the camera, whose destructor closes the descriptor.
        if (!camera->Configure(width, height))
            return nullptr;
        return camera;
    }
    return nullptr;
}
