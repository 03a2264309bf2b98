#include "media/SaneScanner.h"

#include <QByteArray>
#include <QMetaObject>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

#include <pthread.h>

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr unsigned long ClosingWaitMilliseconds = 10000;
constexpr int FixedShift = 16; // SANE_Fixed: a number times 65536

SANE_Word toFixed(double value)
{
    return static_cast<SANE_Word>(std::lround(value * (1 << FixedShift)));
}

double fromFixed(SANE_Word value)
{
    return static_cast<double>(value) / (1 << FixedShift);
}

QString statusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// Backends hand the picture over through a pipe that a reader thread of theirs
// fills. When a scan stops early, that thread's next write meets a closed pipe,
// and the SIGPIPE must not end the program: it is blocked on this thread while
// SANE runs, and the backend's threads, started from here, inherit that.
class PipeSignalBlocked
{
public:
    PipeSignalBlocked()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    }
    ~PipeSignalBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    PipeSignalBlocked(const PipeSignalBlocked &) = delete;
    PipeSignalBlocked &operator=(const PipeSignalBlocked &) = delete;

private:
    sigset_t m_previous;
};

// One open device; closed, and SANE left, on every way out.
class Session
{
public:
    Session() = default;
    ~Session()
    {
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
        if (m_initialised)
            sane_exit();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SANE_Status init()
    {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        m_initialised = status == SANE_STATUS_GOOD;
        return status;
    }
    SANE_Status open(SANE_String_Const name) { return sane_open(name, &m_handle); }
    SANE_Handle handle() const { return m_handle; }

private:
    bool m_initialised = false;
    SANE_Handle m_handle = nullptr;
};

struct Option
{
    SANE_Int index = -1;
    const SANE_Option_Descriptor *descriptor = nullptr;
};

Option findOption(SANE_Handle handle, const char *name)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
        if (!d)
            return {};
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)
            && SANE_OPTION_IS_SETTABLE(d->cap))
            return {i, d};
    }
}

// The value closest to `wanted` that the option allows.
double allowed(const SANE_Option_Descriptor &d, double wanted)
{
    const auto number
        = [&d](SANE_Word w) { return d.type == SANE_TYPE_FIXED ? fromFixed(w) : static_cast<double>(w); };
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        return std::clamp(wanted, number(d.constraint.range->min), number(d.constraint.range->max));
    }
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        const SANE_Word count = d.constraint.word_list[0];
        double best = wanted;
        double distance = -1;
        for (SANE_Word i = 1; i <= count; ++i) {
            const double candidate = number(d.constraint.word_list[i]);
            if (distance < 0 || std::fabs(candidate - wanted) < distance) {
                best = candidate;
                distance = std::fabs(candidate - wanted);
            }
        }
        return best;
    }
    return wanted;
}

// Sets a number option if the device has it; a device without it scans all the same.
void setNumber(SANE_Handle handle, const char *name, double value)
{
    const Option option = findOption(handle, name);
    if (!option.descriptor)
        return;
    const SANE_Option_Descriptor &d = *option.descriptor;
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size != sizeof(SANE_Word))
        return;
    const double v = allowed(d, value);
    SANE_Word word = d.type == SANE_TYPE_FIXED ? toFixed(v) : static_cast<SANE_Word>(std::lround(v));
    sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, &word, nullptr);
}

// A vehicle photo is wanted in colour where the device offers it.
void preferColour(SANE_Handle handle)
{
    const Option option = findOption(handle, SANE_NAME_SCAN_MODE);
    if (!option.descriptor || option.descriptor->type != SANE_TYPE_STRING
        || option.descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    for (const SANE_String_Const *mode = option.descriptor->constraint.string_list; mode && *mode; ++mode) {
        if (std::strcmp(*mode, SANE_VALUE_SCAN_MODE_COLOR) == 0) {
            std::vector<char> value(static_cast<size_t>(option.descriptor->size), '\0');
            std::strncpy(value.data(), *mode, value.size() - 1);
            sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            return;
        }
    }
}

// The frame is given in hundredths of an inch; the device takes millimetres or
// pixels at the scan's resolution.
void setFrameEdge(SANE_Handle handle, const char *name, double hundredths, int resolution)
{
    const Option option = findOption(handle, name);
    if (!option.descriptor)
        return;
    const double value = option.descriptor->unit == SANE_UNIT_PIXEL ? hundredths * resolution / 100.0
                                                                    : hundredths * MillimetresPerInch / 100.0;
    setNumber(handle, name, value);
}

struct Frame
{
    SANE_Parameters parameters {};
    QByteArray data;
};

bool readFrame(SANE_Handle handle, Frame &frame, QString &error)
{
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) {
        error = statusText(status);
        return false;
    }
    status = sane_get_parameters(handle, &frame.parameters);
    if (status != SANE_STATUS_GOOD) {
        error = statusText(status);
        return false;
    }
    SANE_Byte buffer[32768];
    for (;;) {
        SANE_Int length = 0;
        status = sane_read(handle, buffer, sizeof buffer, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            error = statusText(status);
            return false;
        }
        frame.data.append(reinterpret_cast<const char *>(buffer), length);
    }
    return true;
}

// One sample of `line`, scaled to 0..255. Samples of 16 bits are in the host's
// byte order; one bit per sample means black for 1.
int sample(const uchar *line, int index, int depth)
{
    switch (depth) {
    case 1:
        return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    case 8:
        return line[index];
    case 16: {
        quint16 value;
        std::memcpy(&value, line + 2 * index, sizeof value);
        return value >> 8;
    }
    default:
        return 0;
    }
}

// The frames of one scan as a picture: one colour frame, one grey frame, or a red,
// a green and a blue frame one after the other.
QImage toImage(const std::vector<Frame> &frames, QString &error)
{
    const SANE_Parameters &first = frames.front().parameters;
    const int width = first.pixels_per_line;
    const int bytesPerLine = first.bytes_per_line;
    const int depth = first.depth;
    if (width <= 0 || bytesPerLine <= 0 || (depth != 1 && depth != 8 && depth != 16)) {
        error = QStringLiteral("unsupported image format");
        return {};
    }
    // A hand scanner does not know its height until the end.
    qsizetype lines = first.lines > 0 ? first.lines : frames.front().data.size() / bytesPerLine;
    for (const Frame &f : frames) {
        if (f.parameters.bytes_per_line != bytesPerLine)
            error = QStringLiteral("frames of different widths");
        lines = std::min(lines, f.data.size() / bytesPerLine);
    }
    if (!error.isEmpty() || lines <= 0) {
        if (error.isEmpty())
            error = QStringLiteral("no image data");
        return {};
    }

    QImage image(width, static_cast<int>(lines), QImage::Format_RGB32);
    for (int y = 0; y < lines; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int rgb[3] = {0, 0, 0};
            for (const Frame &f : frames) {
                const auto *line
                    = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(y) * bytesPerLine;
                switch (f.parameters.format) {
                case SANE_FRAME_GRAY:
                    rgb[0] = rgb[1] = rgb[2] = sample(line, x, depth);
                    break;
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = sample(line, 3 * x + c, depth);
                    break;
                case SANE_FRAME_RED:
                    rgb[0] = sample(line, x, depth);
                    break;
                case SANE_FRAME_GREEN:
                    rgb[1] = sample(line, x, depth);
                    break;
                case SANE_FRAME_BLUE:
                    rgb[2] = sample(line, x, depth);
                    break;
                }
            }
            out[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return image;
}

} // namespace

SaneScanner::~SaneScanner()
{
    if (!m_thread || m_thread->wait(ClosingWaitMilliseconds))
        return;
    // A backend that never returns (a hung device, a reader thread that died
    // holding a lock) must not keep the program from closing: the thread is left
    // to end with the process.
    qWarning("The scanner did not finish its scan; leaving it behind.");
    m_thread.release();
}

void SaneScanner::scan(const ScanRequest &request)
{
    if (m_thread && m_thread->isRunning()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit scanFinished(
                    {ScanResult::Outcome::Failed, {}, QStringLiteral("a scan is already running")});
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_thread)
        m_thread->wait();
    m_thread.reset(QThread::create([this, request] {
        const ScanResult result = acquire(request);
        // Reported on the scanner's own thread. The destructor waits for this
        // thread, and a report still queued then goes with the object.
        QMetaObject::invokeMethod(
            this, [this, result] { emit scanFinished(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

ScanResult SaneScanner::acquire(const ScanRequest &request)
{
    const PipeSignalBlocked pipeSignalBlocked;
    Session session;
    SANE_Status status = session.init();
    if (status != SANE_STATUS_GOOD)
        return {ScanResult::Outcome::NoScanner, {}, statusText(status)};
    const SANE_Device **devices = nullptr;
    status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD || !devices || !devices[0])
        return {ScanResult::Outcome::NoScanner, {}, {}};

    status = session.open(devices[0]->name);
    if (status != SANE_STATUS_GOOD)
        return {ScanResult::Outcome::Failed, {}, statusText(status)};
    const SANE_Handle handle = session.handle();

    preferColour(handle);
    setNumber(handle, SANE_NAME_SCAN_RESOLUTION, request.resolution);
    setNumber(handle, SANE_NAME_SCAN_X_RESOLUTION, request.resolution);
    setNumber(handle, SANE_NAME_SCAN_Y_RESOLUTION, request.resolution);
    // The top left corner first: some devices refuse a corner beyond the other.
    setFrameEdge(handle, SANE_NAME_SCAN_TL_X, request.frame.left(), request.resolution);
    setFrameEdge(handle, SANE_NAME_SCAN_TL_Y, request.frame.top(), request.resolution);
    setFrameEdge(handle, SANE_NAME_SCAN_BR_X, request.frame.right(), request.resolution);
    setFrameEdge(handle, SANE_NAME_SCAN_BR_Y, request.frame.bottom(), request.resolution);

    std::vector<Frame> frames;
    QString error;
    do {
        frames.emplace_back();
        if (!readFrame(handle, frames.back(), error))
            return {ScanResult::Outcome::Failed, {}, error};
    } while (!frames.back().parameters.last_frame && frames.size() < 3);

    QImage image = toImage(frames, error);
    if (image.isNull())
        return {ScanResult::Outcome::Failed, {}, error};
    // The picture is as large as the part of the bed it shows, wherever it is printed.
    const int dotsPerMetre = static_cast<int>(std::lround(request.resolution / MillimetresPerInch * 1000));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return {ScanResult::Outcome::Scanned, image, {}};
}
