#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>

namespace exch
{
// Wrong digests in a row after which a device locks itself.
constexpr int DeviceLockDigests = 3;

// What the tool knows of each device's count of wrong digests in a row, the
// count that locks the device at the third. It counts the digests the device
// may have refused: a digest counts from the moment it goes, and only the
// device's acceptance of a digest (of any login) clears the count, as the
// device clears its own. A refusal, or a verdict that never came (lost or
// late), leaves it counted.
//
// The login path (challenge.h) feeds it every digest and every verdict, and
// sends no digest that could be the third wrong one unless the user said yes
// to it (Allowance). One record is shared by every link that logs in to the
// same devices: the main window owns it and hands it to the links it lends
// a device to (the editor's, the monitor window's).
class DigestRecord
{
public:
    // Digests in a row the device may have refused.
    int mayHaveRefused(std::uint32_t device) const { return m_devices.value(device).inARow; }
    // The next digest could be the device's third wrong one in a row.
    bool nextMayLock(std::uint32_t device) const { return mayHaveRefused(device) >= DeviceLockDigests - 1; }
    // The last digest counted was refused (else its verdict never came).
    bool lastRefused(std::uint32_t device) const { return m_devices.value(device).lastRefused; }

    // Asked before every digest: false when it could lock the device and the
    // user has not said yes to it.
    bool maySend(std::uint32_t device) const;

    // A digest went to the device.
    void sent(std::uint32_t device);
    // What the device answered to a digest (or to a login whose answer was a
    // verdict on an earlier one): a refusal stays counted, an acceptance
    // clears the count; false for anything else, which tells nothing.
    bool noteVerdict(std::uint32_t device, const QByteArray &reply);
    // The digest just sent got an answer that is neither: the device
    // answered it, and did not refuse it; it does not count.
    void answeredOtherwise(std::uint32_t device);
    void accepted(std::uint32_t device) { m_devices.remove(device); }
    void refused(std::uint32_t device) { m_devices[device].lastRefused = true; }

    // An answer that takes the digest before it: a login's record or image,
    // the defaults' or the write's confirmation, a firmware login's answer,
    // a log page.
    static bool acceptsDigest(const QByteArray &reply);

    // The user's yes to a login (asked before it when its digest could lock
    // the device, OutcomeTexts::maySendPassword), held for as long as the
    // login runs, from after its waits: no tick that falls in a wait or in
    // a dialog before can send a digest on it, and a yes that its digest did
    // not use (the challenge never came) ends with it.
    class Allowance
    {
    public:
        Allowance(DigestRecord &record, std::uint32_t device) : m_record(record), m_device(device)
        {
            m_record.allowNext(m_device);
        }
        ~Allowance() { m_record.withdrawAllowance(m_device); }
        Allowance(const Allowance &) = delete;
        Allowance &operator=(const Allowance &) = delete;

    private:
        DigestRecord &m_record;
        std::uint32_t m_device;
    };

private:
    // The user said yes: the next digest to the device goes even if it may
    // lock it. The yes holds for the login in hand only: see Allowance.
    void allowNext(std::uint32_t device) { m_devices[device].allowed = true; }
    void withdrawAllowance(std::uint32_t device)
    {
        if (m_devices.contains(device))
            m_devices[device].allowed = false;
    }

    struct Count
    {
        int inARow = 0;
        bool lastRefused = false;
        bool allowed = false;
    };
    QHash<std::uint32_t, Count> m_devices;
};
} // namespace exch
