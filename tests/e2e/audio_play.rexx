/* WavPlay for real, on ALSA's default device as configurations of the
   test's own define it (ALSA_CONFIG_PATH): through ALSA's file plugin the
   bytes the device was given, compared with the tracs; a device that plays
   in real time and one that stops taking samples (the test plugin
   ondul_stall, built beside the library); no device at all. Each failure
   is a refusal block and the script goes on. The arguments and the tracs
   are checked before the device is opened. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
here = directory()
parse value value('LD_LIBRARY_PATH', , 'ENVIRONMENT') with libdir ':'
nl = '0a'x
stall_type = 'pcm_type.ondul_stall { lib "'libdir'/libasound_module_pcm_ondul_stall.so" }'
n = 30000
l = WavAllocTrac(n)
r = WavAllocTrac(n)
call WavSinOsc l, n, 440, 0.5
call WavWhiteNoiseOsc r, n, 0.3
call minimum r + 2                    /* the extremes, for the byte order */
call fill r, 32767
call fill r + 1, -1

say '-- stereo through the file plugin: 16-bit little-endian frames, left first'
call device 'file', 'pcm.!default { type file slave.pcm { type null }',
            'file "'here'/played.raw" format raw }'
say 'WavPlay(l, r, n) ->' WavPlay(l, r, n)
call WavWriteStereo 'stereo.wav', l, r, n
say 'bytes' chars('played.raw') || ', the WAV data:' (bytes('played.raw') == data('stereo.wav'))
say '-- mono: two arguments, or the right pointer left out or empty'
call WavWriteMono 'mono.wav', r, n
say 'WavPlay(r, n) ->' WavPlay(r, n) 'bytes' chars('played.raw') || ',',
    'the WAV data:' (bytes('played.raw') == data('mono.wav'))
say 'WavPlay(r, , n) ->' WavPlay(r, , n) (bytes('played.raw') == data('mono.wav'))
say 'WavPlay(r, "", n) ->' WavPlay(r, '', n) (bytes('played.raw') == data('mono.wav'))
say 'WavPlay(r, 1) ->' WavPlay(r, 1) 'bytes' c2x(bytes('played.raw'))

say '-- a device that plays in real time: the call returns once all has played'
call device 'realtime', stall_type nl 'pcm.!default { type ondul_stall }'
call time 'R'
say 'WavPlay(l, r, 22050) ->' WavPlay(l, r, 22050) || ', after half a second:' (time('E') >= 0.5)
say '-- a device that stops taking samples: the call ends 5 s after the last one'
call device 'stops', stall_type nl 'pcm.!default { type ondul_stall limit 0 }'
call timed 'WavPlay(l, r, n)'
call device 'stops', stall_type nl 'pcm.!default { type ondul_stall limit 25000 }'
call timed 'WavPlay(l, n)'
say '-- no device'
call device 'none', '# no PCM at all'
call try 'WavPlay(l, r, n)', 'l', l, 'r', r, 'n', n
say 'the script goes on'

say '-- refusals, in the order the arguments are read; the tracs before the device'
short = WavAllocTrac(10)
call try 'WavPlay(l)', 'l', l
call try 'WavPlay(l, r, n, 1)', 'l', l, 'r', r, 'n', n
call try 'WavPlay("abc", n)', 'n', n
call try 'WavPlay(l, "abc", n)', 'l', l, 'n', n
call try 'WavPlay(l, 0)', 'l', l
call try 'WavPlay(l, r, -1)', 'l', l, 'r', r
call try 'WavPlay(12, n)', 'n', n
call try 'WavPlay(l, 12, n)', 'l', l, 'n', n
call try 'WavPlay(l, n + 16385)', 'l', l, 'n', n
call try 'WavPlay(l, short, n)', 'l', l, 'short', short, 'n', n
call WavDropFuncs
exit

/* Makes the configuration the default device comes from. */
device: procedure expose here
parse arg name, text
file = here'/'name'.conf'
call put file, text
call value 'ALSA_CONFIG_PATH', file, 'ENVIRONMENT'
return

/* The bytes of a file, read afresh. */
bytes: procedure
parse arg name
text = charin(name, 1, chars(name))
call stream name, 'c', 'close'
return text

/* The data of a canonical WAV file: the bytes after its 44-byte header. */
data: procedure
return substr(bytes(arg(1)), 45)

/* Tries a call and says whether it took the stall limit, and not much more. */
timed: procedure expose l r n
parse arg expr
call time 'R'
call try expr, 'l', l, 'r', r, 'n', n
e = time('E')
say 'after 5 s, and less than 8:' (e >= 5 & e < 8)
return
