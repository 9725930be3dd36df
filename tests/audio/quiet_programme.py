#!/usr/bin/env python3
"""Writes a copy of an MPEG-1 Layer III programme in which the frames from one moment to another
are all one and the same frame of digital silence, byte for byte, as a station sends silence:
quiet_programme.py PROGRAMME SILENCE FROM_SECONDS TO_SECONDS OUTPUT. SILENCE is an MP3 of digital
silence at the programme's rate and bitrate, encoded without the bit reservoir; its frame must
not lean on the frames before it."""
import sys

BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
RATES = [44100, 48000, 32000]
SAMPLES_PER_FRAME = 1152


def frames(data):
    """(offset, length, padded, main_data_begin) of every MPEG-1 Layer III frame, after any ID3v2 tag."""
    at = 0
    if data[:3] == b"ID3":
        at = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F))
    found = []
    while at + 4 <= len(data):
        header = int.from_bytes(data[at:at + 4], "big")
        if header >> 21 != 0x7FF or (header >> 19) & 3 != 3 or (header >> 17) & 3 != 1:
            sys.exit(f"quiet_programme.py: no MPEG-1 Layer III frame at byte {at}")
        bitrate = BITRATES[(header >> 12) & 0xF] * 1000
        rate = RATES[(header >> 10) & 3]
        padded = (header >> 9) & 1
        side = at + 4 + (0 if (header >> 16) & 1 else 2)  # after the CRC, where there is one
        found.append((at, 144 * bitrate // rate + padded, padded, (data[side] << 1) | (data[side + 1] >> 7)))
        at += found[-1][1]
    return found


def main():
    programme_path, silence_path, start, end, output = sys.argv[1:6]
    programme = open(programme_path, "rb").read()
    silence = open(silence_path, "rb").read()
    quiet = [f for f in frames(silence)[len(frames(silence)) // 2:] if not f[2] and f[3] == 0]
    if not quiet:
        sys.exit("quiet_programme.py: the silence has no frame that stands alone")
    silent_frame = silence[quiet[0][0]:quiet[0][0] + quiet[0][1]]
    every = frames(programme)
    first = every[0][0]
    rate = 44100
    cut_from = int(float(start) * rate / SAMPLES_PER_FRAME)
    cut_to = int(float(end) * rate / SAMPLES_PER_FRAME)
    out = bytearray(programme[:first])
    for index, (at, length, _, _) in enumerate(every):
        out += silent_frame if cut_from <= index < cut_to else programme[at:at + length]
    open(output, "wb").write(out)


main()
