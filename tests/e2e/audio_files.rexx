/* WavQueryAudio, WavImport and WavExport under regina, on files that SoX
   makes: the query's words, the imports' counts and samples, exports read
   back, and every refusal with its error block. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
sox = 'sox -D -V1 -r 44100 -n'
address system sox '-c 2 -b 16 s16.wav synth 1000s sine 441 sine 882 vol 0.5'
address system 'sox -D -V1 s16.wav -b 24 s24.wav'
address system 'sox -V1 s16.wav s16.flac'
address system 'sox -V1 s16.wav -e floating-point f32.wav'
address system 'sox -D -V1 -r 48000 -n -c 1 -b 24 m48.wav synth 4800s sine 1000 vol 0.5'
address system sox '-c 4 -b 16 quad.wav synth 100s sine 100 sine 200 sine 300 sine 400'
address system 'sox -V1 s16.wav -C 128 s16.mp3'
call charout 'text.wav', 'no sound in here'
call charout 'text.wav'

say '== query'
files = 's16.wav s24.wav s16.flac f32.wav m48.wav quad.wav'
do i = 1 to words(files)
  say left(word(files, i), 9) WavQueryAudio(word(files, i))
end
parse value WavQueryAudio('s16.mp3') with . . bits mp3frames mp3frames44 container encoding
say 's16.mp3  ' bits container encoding 'same count:' (mp3frames = mp3frames44)
say 'text.wav ->' WavQueryAudio('text.wav')

say '== import'
l = WavAllocTrac(1000)
r = WavAllocTrac(1000)
say 's16.wav  ' WavImport('s16.wav', l, r) 'samples 100 to 102:' show(l + 100, 3) '/' show(r + 100, 3)
l2 = WavAllocTrac(1000)
r2 = WavAllocTrac(1000)
say 's16.flac ' WavImport('s16.flac', l2, r2) 'differs:' differs(l, l2, 1000) differs(r, r2, 1000)
say 's24.wav  ' WavImport('s24.wav', l2, r2, 'NODITHER') 'differs:' differs(l, l2, 1000) differs(r, r2, 1000)
say 'f32.wav  ' WavImport('f32.wav', l2, r2, 'NODITHER') 'differs:' differs(l, l2, 1000) differs(r, r2, 1000)
say 'mixed    ' WavImport('s16.wav', l2, , 'NODITHER') 'sample 101:' WavPeek(l2 + 101),
    'from' WavPeek(l + 101) WavPeek(r + 101)
m = WavAllocTrac(4410)
say 'm48.wav  ' WavImport('m48.wav', m) 'peak' WavPeak(m + 441, 3528)
say 'quad 3,4 ' WavImport('quad.wav', l2, r2, 'CHANNELS=3,4')
say 'mp3      ' (WavImport('s16.mp3', l2, r2) = mp3frames44)

say '== export'
say 'flac     ' WavExport('out.flac', l, r, 1000)
say 'mono ogg ' WavExport('out.ogg', l, '', 1000)
say 'as AIFF  ' WavExport('out.wav', l, r, 1000, 'AIFF')
say 'out.flac ' WavQueryAudio('out.flac')
parse value WavQueryAudio('out.ogg') with ch rate . . . container encoding
say 'out.ogg  ' ch rate container encoding
say 'out.wav  ' WavQueryAudio('out.wav')
say 'back     ' WavImport('out.flac', l2, r2) 'differs:' differs(l, l2, 1000) differs(r, r2, 1000)

say '== refusals'
small = WavAllocTrac(10)
call try "WavQueryAudio('text.wav')"
call try "WavImport('nothere.flac', l, r)", 'l', l, 'r', r
call try "WavImport('quad.wav', l, r)", 'l', l, 'r', r
call try "WavImport('quad.wav', l, r, 'CHANNELS=5')", 'l', l, 'r', r
call try "WavImport('s16.wav', l, r, 'nodither')", 'l', l, 'r', r
call try "WavImport('s16.wav', l, 'right')", 'l', l
call try "WavImport('m48.wav', small + 16384, r)", 'small', small, 'r', r
call try "WavExport('x.wav', l, r, 1000, 'MP4')", 'l', l, 'r', r
call try "WavExport('x.wav', l, small + 16384, 1000)", 'l', l, 'small', small
call try "WavExport('nodir/x.flac', l, r, 1000)", 'l', l, 'r', r
say 'x.wav made:' (stream('x.wav', 'c', 'query exists') \= '')
say 'samples 100 to 102 unchanged:' show(l + 100, 3) '/' show(r + 100, 3)
call try 'WavQueryAudio()'
call try 'WavImport("s16.wav")'
call try 'WavExport("x.wav", 1, 2)'

call WavDropFuncs
call try "WavQueryAudio('s16.wav')"   /* dropped with the family: error 43 */
exit

differs: procedure  /* differs(a, b, n): the count of samples that differ */
  parse arg a, b, n
  k = 0
  do i = 0 to n - 1
    if WavPeek(a + i) \= WavPeek(b + i) then k = k + 1
  end
  return k
