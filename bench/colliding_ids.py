#!/usr/bin/env python3
"""Writes ids that all collide under the standard library's unseeded string hash, or random ids
of the same length, as a rating list or a graph document, to time the programs on both.

libstdc++'s 64-bit std::hash<std::string> mixes each 8-byte word w into its state h as
h = (h ^ m(w)) * M with m(w) = S(w * M) * M, S(v) = v ^ (v >> 47). Two words whose m differ in
the top bit alone leave states that differ in the top bit alone (the multiply keeps it), and a
second such pair cancels it: two 16-byte blocks A and B then change every state alike, and the
2^n ids made of n blocks, each A or B, share one hash. The search below finds A and B among
UTF-8 letters and digits (plain ASCII cannot: the partner of an ASCII word always has a control
or high byte), so that the ids are valid text of every input format.

Usage:
  bench/colliding_ids.py blocks                 the two blocks, as hex
  bench/colliding_ids.py ratings COUNT FILE [random]
      a rating list: user k rates items k / 2 and k / 2 + 1 (COUNT users, COUNT / 2 items)
  bench/colliding_ids.py graph COUNT FILE [random]
      the main program's graph document of COUNT users, each with an edge to the next
"""

import random
import sys
import unicodedata

MASK = (1 << 64) - 1
MUL = 0xC6A4A7935BD1E995
INV = pow(MUL, -1, 1 << 64)
TOP = 1 << 63


def shift_mix(v):
    return v ^ (v >> 47)


def partner_word(word):
    """The word whose mixed value is word's with the top bit flipped."""
    mixed = shift_mix((word * MUL) & MASK) * MUL & MASK
    return shift_mix(((mixed ^ TOP) * INV) & MASK) * INV & MASK


def delta_for(low17):
    """partner - word, mod 2^64: it depends only on the word's low 17 bits."""
    sign = -1 if ((low17 * MUL) >> 16) & 1 else 1
    return (sign * (1 << 16) * INV + TOP) & MASK


def utf8_step(state, byte):
    """The decoder's state after byte, or None when the text is no longer letters and digits."""
    need, low, high, code = state
    if need == 0:
        if byte < 0x80:
            return (0, 0, 0, byte) if chr(byte).isalnum() else None
        if 0xC2 <= byte <= 0xDF:
            return (1, 0x80, 0xBF, byte & 0x1F)
        if 0xE0 <= byte <= 0xEF:
            return (2, 0xA0 if byte == 0xE0 else 0x80, 0x9F if byte == 0xED else 0xBF, byte & 0x0F)
        if 0xF0 <= byte <= 0xF4:
            return (3, 0x90 if byte == 0xF0 else 0x80, 0x8F if byte == 0xF4 else 0xBF, byte & 0x07)
        return None
    if not low <= byte <= high:
        return None
    code = (code << 6) | (byte & 0x3F)
    if need > 1:
        return (need - 1, 0x80, 0xBF, code)
    return (0, 0, 0, code) if unicodedata.category(chr(code))[0] in "LN" else None


def find_blocks(seed=1):
    """Blocks A and B of 16 bytes, byte by byte: B's byte is A's plus the word's difference with
    its carry, so both texts are checked as they grow."""
    rng = random.Random(seed)
    start = (0, 0, 0, 0)

    def grow(a, b, state_a, state_b, carry, delta):
        at = len(a)
        if at == 16:
            return (bytes(a), bytes(b)) if state_a[0] == 0 and state_b[0] == 0 else None
        k = at % 8
        if k == 0:
            carry, delta = 0, 0
        choices = list(range(0x30, 0xF5))
        rng.shuffle(choices)
        for x in choices:
            next_a = utf8_step(state_a, x)
            if next_a is None:
                continue
            d, total = delta, x + carry
            if k == 2:
                d = delta_for(a[at - 2] | a[at - 1] << 8 | (x & 1) << 16)
            total += (d >> (8 * k)) & 0xFF
            next_b = utf8_step(state_b, total & 0xFF)
            if next_b is None:
                continue
            found = grow(a + [x], b + [total & 0xFF], next_a, next_b, total >> 8, d)
            if found:
                return found
        return None

    a, b = grow([], [], start, start, 0, 0)
    for k in (0, 8):
        assert partner_word(int.from_bytes(a[k:k + 8], "little")) == int.from_bytes(b[k:k + 8], "little")
    return a, b


def colliding_ids(count):
    a, b = find_blocks()
    width = max(1, (count - 1).bit_length())
    return [b"".join(b if (i >> n) & 1 else a for n in range(width)).decode() for i in range(count)]


def random_ids(count):
    rng = random.Random(62)
    width = 16 * max(1, (count - 1).bit_length())
    letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    ids = []
    for i in range(count):
        number = f"{i}_"
        ids.append(number + "".join(rng.choice(letters) for _ in range(width - len(number))))
    return ids


def write_ratings(ids, path):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("user,item,rating\n")
        for k, user in enumerate(ids):
            out.write(f"{user},{ids[k // 2]},{1 + k % 5}\n")
            out.write(f"{user},{ids[(k // 2 + 1) % (len(ids) // 2)]},{1 + k % 3}\n")


def write_graph(ids, path):
    with open(path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write('<?xml version="1.0"?>\n\n<!DOCTYPE GraphXML SYSTEM "GraphXML.dtd">\n\n'
                  '<GraphXML>\n  <graph id="g">\n\n')
        for name in ids:
            out.write(f'    <node name="{name}"><label>{name}</label><style><line '
                      'colour="#000000" /></style></node>\n')
        out.write("\n")
        for k in range(1, len(ids)):
            out.write(f'    <edge source="{ids[k - 1]}" target="{ids[k]}"><label>0.50</label>'
                      '<style><line linewidth="1" linestyle="line" colour="#ff0000" /></style>'
                      '</edge>\n')
        out.write("\n  </graph>\n</GraphXML>\n")


def main(argv):
    if len(argv) == 2 and argv[1] == "blocks":
        a, b = find_blocks()
        print(a.hex(), b.hex())
        return 0
    if len(argv) not in (4, 5) or argv[1] not in ("ratings", "graph"):
        print(__doc__, file=sys.stderr)
        return 2
    count = int(argv[2])
    ids = random_ids(count) if len(argv) == 5 and argv[4] == "random" else colliding_ids(count)
    (write_ratings if argv[1] == "ratings" else write_graph)(ids, argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
