/* WavExport under regina: every format by its extension (in any case) and
   by its word, as WavQueryAudio reads the file back; a name that names no
   format refused, with no file made; QUALITY at both ends of its range and
   CBR's rates, by the files' sizes; every refused option with its block. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
/* Five seconds: a tone on the left, pink noise on the right. */
address system 'sox -R -D -V1 -r 44100 -n -c 2 -b 16 src.wav synth 5 sine 440 pinknoise vol 0.5'
n = 220500
l = WavAllocTrac(n)
r = WavAllocTrac(n)
if WavImport('src.wav', l, r) \= n then say 'no source'

say '== by the extension'
names = 'x.wav x.aif x.aiff x.flac x.ogg x.oga x.opus x.mp3 x.au x.snd x.caf x.w64 x.rf64',
  'UP.FLAC Mixed.Opus x.Mp3 dotted.name.Wav'
do i = 1 to words(names)
  call written word(names, i), WavExport(word(names, i), l, r, n)
end
call written 'mono.opus', WavExport('mono.opus', l, '', n)

say '== by the word'
words = 'WAV AIFF FLAC OGG OPUS MP3 AU CAF W64 RF64'
do i = 1 to words(words)
  file = 'by-word.'word(words, i)'.bin'
  call written file, WavExport(file, l, r, n, word(words, i))
end
call written 'flac.wav', WavExport('flac.wav', l, r, n, 'FLAC')

say '== names that name no format'
call refused "WavExport('x.m4a', l, r, n)"
call refused "WavExport('x.aac', l, r, n, '')"
call refused "WavExport('take', l, r, n)"
call refused "WavExport('take.', l, r, n)"
call refused "WavExport('x.flac.part', l, r, n)"
call refused "WavExport('new.wav', l, r, n, 'mp3')"
call refused "WavExport('new.wav', l, r, n, 'M4A')"

say '== QUALITY'
/* Vorbis, Opus, MP3: 1 is the best sound and the largest file. */
formats = 'ogg opus mp3'
do i = 1 to words(formats)
  file = 'q.'word(formats, i)
  low = size(file, 'QUALITY=0')
  default = size(file, '')
  high = size(file, 'QUALITY=1')
  say left(file, 7) 'QUALITY=0 < default < QUALITY=1:' (low < default & default < high),
    '  QUALITY=1 over twice QUALITY=0:' (high > 2 * low)
end
/* FLAC: exact either way; 1 is the strongest compression, the smallest. */
low = size('q.flac', 'QUALITY=0')
high = size('q.flac', 'QUALITY=1')
say 'q.flac  QUALITY=1 smaller than QUALITY=0 by over 3 %:' (high < 0.97 * low)
call written 'q.flac', WavExport('q.flac', l, r, n, , 'QUALITY=1')
l2 = WavAllocTrac(n)
r2 = WavAllocTrac(n)
say 'q.flac   back exactly:' (WavImport('q.flac', l2, r2) = n & same(l, r, l2, r2))
call written 'low.opus', WavExport('low.opus', l, r, n, 'OPUS', 'QUALITY=0')
say 'low.opus back:' WavImport('low.opus', l2, r2) 'frames'

say '== CBR'
/* The size of a constant rate: kbit/s x 5 s / 8 bytes, and a few frames
   of the encoder's delay. */
rates = '32 128 320'
do i = 1 to words(rates)
  kbps = word(rates, i)
  bytes = size('c.mp3', 'CBR='kbps)
  say left('CBR='kbps, 8) 'size within 3 % of' kbps * 5000 / 8 'bytes:',
    (abs(bytes / (kbps * 5000 / 8) - 1) < 0.03)
end
call written 'c.mp3', WavExport('c.mp3', l, r, n, 'MP3', 'CBR=192')

say '== refused options'
call refused "WavExport('o.wav', l, r, n, , 'QUALITY=0.5')"
call refused "WavExport('o.aiff', l, r, n, , 'CBR=128')"
call refused "WavExport('o.ogg', l, r, n, , 'CBR=128')"
call refused "WavExport('o.mp3', l, r, n, , 'QUALITY=1.5')"
call refused "WavExport('o.mp3', l, r, n, , 'QUALITY=0,5')"
call refused "WavExport('o.mp3', l, r, n, , 'CBR=100')"
call refused "WavExport('o.mp3', l, r, n, , 'CBR=128 QUALITY=0.5')"
call refused "WavExport('o.flac', l, r, n, , 'quality=0.5')"
call refused "WavExport('o.opus', l, r, n, , 'QUALITY=0.5 VBR')"
call try 'WavExport("o.wav", 1, 2, 3, 4, 5, 6)'
exit

/* written(file, answer): the answer, and the file as WavQueryAudio reads it:
   channels, rate, frames at 44100 Hz, container and encoding. */
written: procedure
  parse arg file, answer
  parse value WavQueryAudio(file) with channels rate . . frames container encoding
  say left(file, 17) answer channels rate frames container encoding
  return

/* refused(call): its block and whether it made the file. */
refused: procedure expose l r n
  parse arg expression
  call try expression, 'l', l, 'r', r, 'n', n
  parse var expression "('" file "'"
  say '  ' file 'made:' (stream(file, 'c', 'query exists') \= '')
  return

/* size(file, options): the size of the export with those options. */
size: procedure expose l r n
  parse arg file, options
  if WavExport(file, l, r, n, , options) \= 0 then return -1
  return stream(file, 'c', 'query size')

/* same(l, r, l2, r2): the n frames of l and r equal those of l2 and r2, as
   the WAV files they make are the same. */
same: procedure expose n
  parse arg l, r, l2, r2
  if WavExport('a.wav', l, r, n) + WavExport('b.wav', l2, r2, n) \= 0 then return 0
  address system 'cmp -s a.wav b.wav'
  return rc = 0
