/* WavWriteStereo and WavWriteMono: the file they write, and every way a
   write can fail. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
l = WavAllocTrac(1000)
r = WavAllocTrac(1000)
call put 'lr.wav', header(2, 44100, 16, 8) || '3412CDAB0180FF7F'x
call WavReadStereo 'lr.wav', l, r

say '-- one stereo frame: a 48-byte file, left sample first, low byte first'
say WavWriteStereo('one.wav', l, r, 1) WavQueryFile('one.wav') stream('one.wav', 'c', 'query size')
say c2x(charin('one.wav', 1, 48))
call stream 'one.wav', 'c', 'close'
say WavWriteMono('one.wav', r, 2) stream('one.wav', 'c', 'query size')
say c2x(charin('one.wav', 1, 48))
call stream 'one.wav', 'c', 'close'
say 'mono, 1000 frames:' WavWriteMono('mono.wav', l, 1000) WavQueryFile('mono.wav')

say '-- refused before the file is touched: no file'
call try "WavWriteStereo('none.wav', "l", "r", 0)"
call try "WavWriteStereo('none.wav', "l", "r", 'abc')"
call try "WavWriteStereo('none.wav', "l", "r", '')"
call try "WavWriteMono('none.wav', "l", -5)"
call try "WavWriteMono('none.wav', 'abc', 5)"
call try "WavWriteStereo('none.wav', "l", 'abc', 5)"
call try "WavWriteStereo('none.wav', "l", "r")"
call try "WavWriteMono('none.wav', "l", 5, 5)"
say 'none.wav exists:' (stream('none.wav', 'c', 'query exists') \= '')

say '-- a trac that fails its check leaves the file as it was, or makes none'
call try "WavWriteStereo('head.wav', "l", "r", 17385)"
say 'head.wav exists:' (stream('head.wav', 'c', 'query exists') \= '')
say WavWriteMono('head.wav', l, 4) stream('head.wav', 'c', 'query size')
before = charin('head.wav', 1, 52)
call stream 'head.wav', 'c', 'close'
call try "WavWriteStereo('head.wav', "l", "r", 17385)"
call try "WavWriteStereo('head.wav', "l", 12, 3)"
call try "WavWriteMono('head.wav', '', 3)"
say stream('head.wav', 'c', 'query size') WavQueryFile('head.wav'),
  'unchanged:' (charin('head.wav', 1, 52) == before)
call stream 'head.wav', 'c', 'close'
say WavWriteStereo('slack.wav', l, r, 17384) stream('slack.wav', 'c', 'query size')

say '-- files that cannot be written'
say WavWriteMono('no/such/dir.wav', l, 10)
address system 'mkdir folder.wav'
say WavWriteStereo('folder.wav', l, r, 10)
say WavWriteStereo('/dev/full', l, r, 10)
say WavWriteStereo('/dev/full', l, r, 17384)  /* fails inside the data, not at the close */
say WavWriteMono('cut.wav' || '00'x || 'x', l, 10)
say 'cut.wav exists:' (stream('cut.wav', 'c', 'query exists') \= '')
say WavWriteMono('', l, 10)
exit
