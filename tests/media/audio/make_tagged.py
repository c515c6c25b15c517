#!/usr/bin/env python3
"""Writes the tags, pictures and headers the tag cases read, in the folder
given (after make_clips.sh): an MP3 with every main tag and a PNG picture,
one whose picture is a GIF, an MPEG-4 file whose covers are a BMP and a
JPEG, a short tagged MP3, and two Windows Media headers, one protected."""
import struct
import sys
import zlib

from mutagen.id3 import APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK
from mutagen.mp4 import MP4, MP4Cover


def png(width, height):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    rows = b''.join(b'\0' + b'\xff\x00\x00' * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def guid(text):
    import uuid
    return uuid.UUID(text).bytes_le


def asf(objects):
    body = b''.join(guid(g) + struct.pack('<Q', 24 + len(data)) + data for g, data in objects)
    return guid('75B22630-668E-11CF-A6D9-00AA0062CE6C') + struct.pack('<QIBB', 30 + len(body), len(objects), 1, 2) + body


def main():
    folder = sys.argv[1]
    tags = ID3()
    tags.add(TIT2(encoding=3, text='  Title One  '))
    tags.add(TPE1(encoding=3, text='Artist \u00e9'))
    tags.add(TALB(encoding=3, text='   '))
    tags.add(TDRC(encoding=3, text='2021'))
    tags.add(COMM(encoding=3, lang='eng', desc='', text='a note'))
    tags.add(TRCK(encoding=3, text='7'))
    tags.add(TCON(encoding=3, text='Jazz'))
    tags.add(APIC(encoding=3, mime='image/PNG', type=3, desc='cover', data=png(3, 2)))
    tags.save(f'{folder}/tagged.mp3')
    gif = ID3()
    gif.add(APIC(encoding=3, mime='image/gif', type=3, desc='', data=b'GIF89a'))
    gif.save(f'{folder}/gif.mp3')
    short = ID3()
    short.add(TIT2(encoding=3, text='Short'))
    short.save(f'{folder}/short.mp3')
    song = MP4(f'{folder}/covers.m4a')
    song['\xa9nam'] = ['Covered']
    song['covr'] = [MP4Cover(b'BM' + b'\0' * 60, imageformat=27),  # a BMP
                    MP4Cover(b'\xff\xd8\xff\xe0JPEG', imageformat=MP4Cover.FORMAT_JPEG)]
    song.save()
    encryption = guid('2211B3FB-BD23-11D2-B4B7-00A0C955FC6E')
    file_properties = guid('8CABDCA1-A947-11CF-8EE4-00C00C205365')
    extension = guid('5FBF03B5-A92E-11CF-8EE3-00C00C205365')
    advanced = guid('43058533-6981-49E6-9B74-AD12CB86D58C')
    inner = advanced + struct.pack('<Q', 24 + 2) + b'\0\0'
    with open(f'{folder}/protected.wma', 'wb') as out:
        out.write(asf([(str_guid(file_properties), b'\0' * 80), (str_guid(encryption), b'\0' * 16)]))
    with open(f'{folder}/advanced.wma', 'wb') as out:
        out.write(asf([(str_guid(extension), b'\0' * 16 + b'\0\0' + struct.pack('<I', len(inner)) + inner)]))
    with open(f'{folder}/plain.wma', 'wb') as out:
        out.write(asf([(str_guid(file_properties), b'\0' * 80)]))


def str_guid(raw):
    import uuid
    return str(uuid.UUID(bytes_le=raw))


if __name__ == '__main__':
    main()
