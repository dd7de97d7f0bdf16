/* WavReadStereo and WavReadMono: conversion, MIX, offset, length, trac
   check and failures, on small files written byte by byte. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
l = WavAllocTrac(4)
r = WavAllocTrac(4)

/* Four 16-bit stereo frames (left, right). */
frames = '1 -1  20000 -32768  32767 300  -2 12345'
call put 's16.wav', header(2, 44100, 16, 16) || words16(frames)

say '-- overwrite, then MIX with wrap-around; keywords are case-sensitive prefixes'
modes = 'NOMIX MIXED mix MIX NOMIX ADD'
do m = 1 to words(modes)
  mode = word(modes, m)
  say left(mode, 6) WavReadStereo('s16.wav', l, r, mode)':' samples(l, 4) '|' samples(r, 4)
end

say '-- 8-bit bytes times 128, not re-centred'
call put 'u8.wav', header(1, 44100, 8, 3) || '0080FF'x
say WavReadMono('u8.wav', l)':' samples(l, 3)
call put 'u8s.wav', header(2, 44100, 8, 4) || '00017F80'x
say WavReadStereo('u8s.wav', l, r)':' samples(l, 2) '|' samples(r, 2)

say '-- the layout is the caller''s: stereo data read mono, mono data read stereo'
say WavReadMono('s16.wav', l)':' samples(l, 4)
call put 'm16.wav', header(1, 44100, 16, 8) || words16('10 20 30 40')
say WavReadStereo('m16.wav', l, r)':' samples(l, 2) '|' samples(r, 2)

say '-- a file one byte short: the missing high byte reads as FF'
call put 'cut.wav', left(header(2, 44100, 16, 16) || words16(frames), 59)
say WavReadStereo('cut.wav', l, r)':' samples(l, 4) '|' samples(r, 4)
call put 'cut1.wav', header(2, 44100, 16, 8) || '0102030405'x
say WavReadStereo('cut1.wav', l, r)':' samples(l, 2) '|' samples(r, 2)

say '-- offset in bytes from the start of the file'
call put 'marks.wav', header(2, 44100, 16, 16) || words16('9 8 9 8 9 8 9 8')
call try "WavReadStereo('s16.wav', "l", "r", 'NOMIX', 0)"
call try "WavReadStereo('s16.wav', "l", "r", 'NOMIX', 'abc')"
call WavReadStereo 'marks.wav', l, r
say '48: ' WavReadStereo('s16.wav', l, r, 'NOMIX', 48)':' samples(l, 4) '|' samples(r, 4)
call WavReadStereo 'marks.wav', l, r
say '46: ' WavReadStereo('s16.wav', l, r, , 46)':' samples(l, 4) '|' samples(r, 4)
call WavReadStereo 'marks.wav', l, r
say '-5: ' WavReadStereo('s16.wav', l, r, , -5)':' samples(l, 4) '|' samples(r, 4)
call WavReadStereo 'marks.wav', l, r
say '900:' WavReadStereo('s16.wav', l, r, , 900)':' samples(l, 4) '|' samples(r, 4)

say '-- length: the most frames read'
ramp = ''
do i = 1 to 150
  ramp = ramp || le2(i)
end
call put 'ramp.wav', header(1, 44100, 16, 300) || ramp
lengths = '100 -5 none'
do k = 1 to words(lengths)
  length = word(lengths, k)
  p = WavAllocTrac(200)
  if length = 'none' then res = WavReadMono('ramp.wav', p, , 44)
  else res = WavReadMono('ramp.wav', p, , , length)
  say 'length' left(length, 4) res':' samples(p + 98, 4) '...' samples(p + 148, 3)
  call WavDropTrac p
end
call try "WavReadMono('ramp.wav', "l", 'MIX', 44, 0)"
call try "WavReadMono('ramp.wav', "l", 'MIX', 44, 'xyz')"

say '-- the trac check asks about sample F-1, whatever the offset and length'
call put 'big.wav', header(1, 44100, 16, 40000) || words16('7 8')
short = WavAllocTrac(3615)
fits = WavAllocTrac(3616)
call try "WavReadMono('big.wav', "short", , 46, 1)"
call try "WavReadMono('big.wav', "fits", , 46, 1)"
say samples(fits, 2)
call put 'top.wav', header(2, 44100, 16, 2147483648) || words16(frames)
call try "WavReadStereo('top.wav', "fits", "fits")"
call try "WavReadStereo('s16.wav', "l", 12)"
call try "WavReadStereo('s16.wav', "l", '')"

say '-- resolutions other than 8 and 16 bits'
call WavReadStereo 's16.wav', l, r
call put 'd24.wav', header(2, 44100, 24, 6) || '010203040506'x
say WavReadStereo('d24.wav', l, r)':' samples(l, 4) '|' samples(r, 4)
call put 'e24.wav', header(2, 44100, 24, 0)
say WavReadStereo('e24.wav', l, r)':' samples(l, 4) '|' samples(r, 4)
say WavReadStereo('d24.wav', l, r, , 900)

say '-- files that cannot be read'
call put 'riff.wav', overlay('RIFX', header(2, 44100, 16, 0))
say WavReadStereo('riff.wav', l, r)
call put 'short.wav', left(header(2, 44100, 16, 0), 43)
say WavReadMono('short.wav', l)
say WavReadStereo('missing.wav', l, r)
address system 'mkdir folder.wav'
say WavReadMono('folder.wav', l)
say WavReadMono('s16.wav' || '00'x, l)
say 'tracs unchanged:' samples(l, 4) '|' samples(r, 4)

say '-- argument checks come in order, before the file is opened'
call try "WavReadStereo('missing.wav', 'abc', "r")"
call try "WavReadStereo('missing.wav', "l", 'abc')"
call try "WavReadMono('missing.wav', 'abc')"
call try "WavReadMono('missing.wav', "l", , 0)"
call try "WavReadStereo('missing.wav', '', '')"
call try "WavReadStereo('s16.wav', '', '')"
call try "WavReadStereo('s16.wav', "l")"
call try "WavReadStereo('s16.wav', "l", "r", 'MIX', 44, 4, 1)"
call try "WavReadMono('s16.wav')"
call try "WavReadMono('s16.wav', "l", 'MIX', 44, 4, 1)"
exit

/* The samples of a run, through a mono file. */
samples: procedure
  parse arg p, n
  if WavWriteMono('peek.wav', p, n) \= 0 then return 'write failed'
  data = charin('peek.wav', 45, 2 * n)
  call stream 'peek.wav', 'c', 'close'
  out = ''
  do i = 0 to n - 1
    out = out c2d(reverse(substr(data, 2 * i + 1, 2)), 2)
  end
  return strip(out)

words16: procedure
  parse arg list
  out = ''
  do i = 1 to words(list)
    out = out || le2(word(list, i))
  end
  return out
