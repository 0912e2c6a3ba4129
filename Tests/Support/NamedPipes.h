#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace quarmelo::test
{
/** Makes a named pipe (FIFO) at the path; true when it was made. */
inline bool makeNamedPipe (const juce::File& path)
{
    return ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Runs `call` while a watchdog stands by the pipes. When the call has not
    returned after `patience`, the watchdog opens each pipe for writing and
    closes it again, over and over, so that a reader stuck in open() or
    read() meets an end of file and the test ends instead of hanging. True
    when the call returned without that help, that is, without waiting for a
    writer that never comes. */
inline bool finishesWithoutAWriter (const std::vector<juce::File>& pipes, const std::function<void()>& call,
                                    std::chrono::milliseconds patience = std::chrono::milliseconds (2000))
{
    std::atomic<bool> finished { false }, helped { false };

    std::thread watchdog ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;

        while (! finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        while (! finished)
        {
            helped = true;

            for (const auto& pipe : pipes)
                if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close (fd);

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    try
    {
        call();
    }
    catch (...)
    {
        finished = true;
        watchdog.join();
        throw;
    }

    finished = true;
    watchdog.join();
    return ! helped;
}
} // namespace quarmelo::test
