#ifndef DEVICENODE_H
#define DEVICENODE_H

// Device nodes of the memory driver made where a test works (its scratch
// folder), so that no test hands the machine's own /dev entries to the
// program: a regression that replaced an output would replace only these.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

struct DeviceNumbers {
    unsigned major;
    unsigned minor;
};
const DeviceNumbers kFullDevice = {1, 7};  // every write fails: no space left
const DeviceNumbers kNullDevice = {1, 3};  // takes every write, reads nothing
const DeviceNumbers kZeroDevice = {1, 5};  // reads zeros without end

// Makes a character device node of the numbers at path, open to all; empty
// when it can be used, else why not (only root may make one, and neither in
// a user namespace nor on a file system mounted without devices).
inline std::string MakeDeviceNode(const std::string& path, DeviceNumbers device) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(device.major, device.minor)) != 0) {
        return "cannot make the device node " + path + ": " + std::strerror(errno);
    }
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) {
        const std::string reason =
            "cannot open the device node " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return reason;
    }
    ::close(fd);
    ::chmod(path.c_str(), 0666);
    return "";
}

// Makes the node (MakeDeviceNode), or skips the calling test saying why.
#define QUORVEL_MAKE_DEVICE_OR_SKIP(path, device)                                 \
    do {                                                                          \
        const std::string quorvelRefused = MakeDeviceNode(path, device);          \
        if (!quorvelRefused.empty()) GTEST_SKIP() << quorvelRefused;              \
    } while (0)

#endif
