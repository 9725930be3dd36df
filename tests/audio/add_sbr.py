#!/usr/bin/env python3
"""Turns a mono AAC-LC ADTS stream at half the output rate into HE-AAC (implicit SBR).

Debian's FFmpeg has no HE-AAC encoder, so the sound tests make their HE-AAC fixture from an
AAC-LC one: every raw data block gets a fill element with an SBR extension right before its
end element. The ADTS header keeps the core rate, as HE-AAC radio streams have it; a decoder
that finds the SBR data doubles the rate and rebuilds the upper band, which this SBR data
keeps nearly silent, so the core's tone is what is heard.

usage: add_sbr.py INPUT.aac OUTPUT.aac
"""
import sys

ID_FIL = 6
ID_END = 7
EXT_SBR_DATA = 13


def bits(value, width):
    return format(value, f"0{width}b")


# One SBR extension for a single channel element. With the core at 22.05 kHz the SBR range is
# QMF bands 26..28 (start 5, stop 14, linear scale with alter 1, crossover 7), so there is one
# envelope band and one noise band: each is a start value alone, no Huffman code.
SBR_HEADER = (bits(0, 1)        # bs_amp_res
              + bits(5, 4)      # bs_start_freq
              + bits(14, 4)     # bs_stop_freq: twice the start band
              + bits(7, 3)      # bs_xover_band: the last master band only
              + bits(0, 2)      # reserved
              + bits(1, 1)      # bs_header_extra_1
              + bits(0, 1)      # bs_header_extra_2
              + bits(0, 2)      # bs_freq_scale: linear
              + bits(1, 1)      # bs_alter_scale
              + bits(2, 2))     # bs_noise_bands
SBR_SINGLE_CHANNEL = (bits(0, 1)    # bs_data_extra
                      + bits(0, 2)  # bs_frame_class FIXFIX
                      + bits(0, 2)  # one envelope
                      + bits(0, 1)  # low frequency resolution
                      + bits(0, 1)  # envelope coded in frequency
                      + bits(0, 1)  # noise floor coded in frequency
                      + bits(0, 2)  # inverse filtering off
                      + bits(10, 7)  # envelope start value: a faint upper band
                      + bits(20, 5)  # noise floor start value
                      + bits(0, 1)  # no added harmonics
                      + bits(0, 1))  # bs_extended_data
SBR_PAYLOAD = bits(EXT_SBR_DATA, 4) + bits(1, 1) + SBR_HEADER + SBR_SINGLE_CHANNEL
SBR_BYTES = (len(SBR_PAYLOAD) + 7) // 8
SBR_PAYLOAD = SBR_PAYLOAD.ljust(SBR_BYTES * 8, "0")
FILL_ELEMENT = bits(ID_FIL, 3) + bits(SBR_BYTES, 4) + SBR_PAYLOAD


def with_sbr(block):
    """The raw data block's bits with the SBR fill element inserted before its end element."""
    payload = "".join(bits(byte, 8) for byte in block)
    last_one = payload.rindex("1")
    end_at = last_one - 2
    if payload[end_at:last_one + 1] != bits(ID_END, 3):
        raise ValueError("a raw data block does not close with an end element")
    payload = payload[:end_at] + FILL_ELEMENT + bits(ID_END, 3)
    payload = payload.ljust((len(payload) + 7) // 8 * 8, "0")
    return bytes(int(payload[i:i + 8], 2) for i in range(0, len(payload), 8))


def convert(stream):
    out = bytearray()
    at = 0
    while at + 7 <= len(stream):
        header = int.from_bytes(stream[at:at + 7], "big")
        if header >> 44 != 0xFFF:
            raise ValueError(f"no ADTS frame at byte {at}")
        protection_absent = (header >> 40) & 1
        channels = (header >> 30) & 7
        length = (header >> 13) & 0x1FFF
        blocks = header & 3
        if not protection_absent or blocks != 0 or channels != 1:
            raise ValueError("only mono ADTS frames of one block without CRC are supported")
        block = with_sbr(stream[at + 7:at + length])
        new_length = 7 + len(block)
        header = (header & ~(0x1FFF << 13) & ~(0x7FF << 2)) | (new_length << 13) | (0x7FF << 2)
        out += header.to_bytes(7, "big") + block
        at += length
    return bytes(out)


def main():
    source, target = sys.argv[1:3]
    with open(source, "rb") as input_file:
        stream = input_file.read()
    with open(target, "wb") as output_file:
        output_file.write(convert(stream))


if __name__ == "__main__":
    main()
